#pragma once

#include "velmaro/sales/figure_card.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

namespace velmaro {

// "Prodotto più venduto": the name sold on most lines in the last 7 days.
class TopProductCard : public FigureCard {
    Q_OBJECT
public:
    explicit TopProductCard(const Clock &clock = Clock::system(), QWidget *parent = nullptr);

signals:
    void loaded();

private:
    QCoro::Task<void> _load(DateTime now);
};

} // namespace velmaro
