#pragma once

#include "velmaro_core/models/sale.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace velmaro {

// The sums behind the sales page's figure cards, in whole cents.
struct SalesFigures {
    // The sum of the sales' totals.
    static qint64 revenueCents(const QList<Sale> &sales);

    // The sales still to be paid: the count and the sum of their full totals
    // (also of the partly paid ones, not what is left to pay).
    struct Pending {
        int count = 0;
        qint64 totalCents = 0;
    };
    static Pending pending(const QList<Sale> &unpaid, const QList<Sale> &partlyPaid);

    // The product name sold on most lines, a sold plan's line included; on a
    // tie the name met first. "-" without any line.
    static QString topProductName(const QList<Sale> &sales);
};

} // namespace velmaro
