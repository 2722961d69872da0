#include "velmaro/frame/money_format.h"

#include <charconv>
#include <cmath>

namespace velmaro {

qint64 toCents(double amount) { return qint64(std::llround(amount * 100.0)); }
double fromCents(qint64 cents) { return double(cents) / 100.0; }

QString formatAmount(qint64 cents) {
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString euroPrefix(double amount) { return QStringLiteral("€") + formatAmount(toCents(amount)); }
QString euroSuffix(double amount) { return formatAmount(toCents(amount)) + QStringLiteral("€"); }

QString shortestNumber(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (std::isfinite(value) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

QString shortestEuro(double amount) { return shortestNumber(amount) + QStringLiteral("€"); }

QString formatMoneyInput(qint64 cents) {
    const qint64 a = cents < 0 ? -cents : cents;
    QString whole = QString::number(a / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), whole)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> parseMoneyInput(const QString &text) {
    const QString t = text.trimmed();
    const int dot = int(t.indexOf(QLatin1Char('.')));
    QString whole, fraction;
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].isDigit()) continue;
        (dot >= 0 && i > dot ? fraction : whole) += t[i];
    }
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    fraction = (fraction + QStringLiteral("00")).left(2);
    const qint64 cents = whole.toLongLong() * 100 + fraction.toLongLong();
    return t.startsWith(QLatin1Char('-')) ? -cents : cents;
}

} // namespace velmaro
