#include "velmaro_core/services/version_utils.h"

#include "velmaro_core/util/errors.h"

#include <QStringList>

#include <algorithm>

namespace velmaro {

namespace {
// The parts without leading zeros, so that they compare as numbers of any
// length: first by their count of digits, then digit by digit.
QStringList parts(const QString &version) {
    const QString text = version.trimmed();
    QStringList out = text.split(QLatin1Char('.'));
    for (QString &part : out) {
        const bool digits = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (!digits) throw Exception(QStringLiteral("Versione non valida: ") + version);
        while (part.size() > 1 && part.front() == QLatin1Char('0'))
            part.remove(0, 1);
    }
    return out;
}

int compare(const QString &a, const QString &b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}
} // namespace

bool VersionUtils::hasNewVersion(const QString &current, const QString &candidate) {
    const QStringList have = parts(current);
    const QStringList offered = parts(candidate);
    const qsizetype count = std::max(have.size(), offered.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString a = i < have.size() ? have[i] : QStringLiteral("0");
        const QString b = i < offered.size() ? offered[i] : QStringLiteral("0");
        if (const int c = compare(a, b); c != 0) return c < 0;
    }
    return false;
}

} // namespace velmaro
