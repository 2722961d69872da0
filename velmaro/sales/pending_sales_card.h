#pragma once

#include "velmaro/sales/figure_card.h"

#include <QCoro/QCoroTask>

namespace velmaro {

// "Vendite in sospeso": how many sales are unpaid or partly paid, of any
// date, and the sum of their full totals.
class PendingSalesCard : public FigureCard {
    Q_OBJECT
public:
    explicit PendingSalesCard(QWidget *parent = nullptr);

    // "Vendite in sospeso (150.00€ da incassare)".
    static QString captionFor(qint64 totalCents);

signals:
    void loaded();

private:
    QCoro::Task<void> _load();
};

} // namespace velmaro
