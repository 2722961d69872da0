#pragma once

#include "velmaro/sales/figure_card.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// "Incasso del periodo": the totals of the paid sales of the range.
class PeriodRevenueCard : public FigureCard {
    Q_OBJECT
public:
    // A missing bound is the current time.
    PeriodRevenueCard(std::optional<DateTime> start, std::optional<DateTime> end,
                      const Clock &clock = Clock::system(), QWidget *parent = nullptr);

signals:
    void loaded();

private:
    QCoro::Task<void> _load(DateTime start, DateTime end);
};

} // namespace velmaro
