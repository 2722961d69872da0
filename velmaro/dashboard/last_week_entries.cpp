#include "velmaro/dashboard/last_week_entries.h"

#include "velmaro_core/repositories/entry_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QPointer>

namespace velmaro {

namespace {
constexpr qint64 kWeekSecs = 604800;
}

LastWeekEntries::LastWeekEntries(const Clock &clock, QWidget *parent)
    : CounterCard(QStringLiteral("Ingressi da scorsa settimana"), false, parent) {
    showBusy();
    _load(clock.now());
}

LastWeekEntries::Window LastWeekEntries::recentWindow(DateTime now) {
    return {now.addSecs(-kWeekSecs), now};
}

LastWeekEntries::Window LastWeekEntries::earlierWindow(DateTime now) {
    // Ends a millisecond before the recent window, so no entry counts twice.
    return {now.addSecs(-2 * kWeekSecs), now.addSecs(-kWeekSecs).addUsecs(-1000)};
}

QString LastWeekEntries::changeText(qsizetype earlier, qsizetype recent) {
    if (earlier == 0) return QStringLiteral("-");
    const double x = double(recent - earlier) / double(earlier) * 100.0;
    const QString number = QString::number(x, 'f', 2);
    return (x >= 0 ? QStringLiteral("+") : QString()) + number + QStringLiteral("%");
}

QCoro::Task<void> LastWeekEntries::_load(DateTime now) {
    QPointer<LastWeekEntries> self(this);
    QString text;
    try {
        const Window before = earlierWindow(now), after = recentWindow(now);
        // Built apart: GCC 12 destroys a braced argument of a co_await twice.
        EntryRepository::ListArgs first, second;
        first.startDate = before.start;
        first.endDate = before.end;
        second.startDate = after.start;
        second.endDate = after.end;
        // Both windows are asked at once: neither answer waits for the other.
        auto earlierAnswer = EntryRepository::list(first);
        auto recentAnswer = EntryRepository::list(second);
        const auto earlier = co_await std::move(earlierAnswer);
        const auto recent = co_await std::move(recentAnswer);
        text = changeText(earlier.size(), recent.size());
    } catch (const std::exception &e) {
        qWarning() << "dashboard, entries of the week:" << errorText(e);
        text = QStringLiteral("-");
    }
    if (!self) co_return;
    showFigure(text);
    emit loaded();
}

} // namespace velmaro
