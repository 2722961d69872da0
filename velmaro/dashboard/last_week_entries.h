#pragma once

#include "velmaro/dashboard/counter_card.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// "Ingressi da scorsa settimana": the entries of the last seven days against
// those of the seven days before, as a change in percent.
class LastWeekEntries : public CounterCard {
    Q_OBJECT
public:
    explicit LastWeekEntries(const Clock &clock, QWidget *parent = nullptr);

    // The two windows, each seven days long so that the counts compare:
    // recent from now less 7 days to now, earlier the seven days before it.
    struct Window {
        DateTime start, end;
    };
    static Window recentWindow(DateTime now);
    static Window earlierWindow(DateTime now);

    // "+12.50%", "-20.00%", "+0.00%"; "-" without earlier entries.
    static QString changeText(qsizetype earlier, qsizetype recent);

signals:
    void loaded();

private:
    QCoro::Task<void> _load(DateTime now);
};

} // namespace velmaro
