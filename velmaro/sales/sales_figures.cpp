#include "velmaro/sales/sales_figures.h"

#include "velmaro/frame/money_format.h"

#include <QHash>

namespace velmaro {

qint64 SalesFigures::revenueCents(const QList<Sale> &sales) {
    qint64 cents = 0;
    for (const Sale &sale : sales)
        cents += toCents(sale.total);
    return cents;
}

SalesFigures::Pending SalesFigures::pending(const QList<Sale> &unpaid,
                                            const QList<Sale> &partlyPaid) {
    return {int(unpaid.size() + partlyPaid.size()),
            revenueCents(unpaid) + revenueCents(partlyPaid)};
}

QString SalesFigures::topProductName(const QList<Sale> &sales) {
    QHash<QString, int> counts;
    QStringList order;
    for (const Sale &sale : sales)
        for (const Product &line : sale.products) {
            auto it = counts.find(line.name);
            if (it == counts.end()) {
                counts.insert(line.name, 1);
                order << line.name;
            } else {
                ++*it;
            }
        }
    QString leader = QStringLiteral("-");
    int best = 0;
    for (const QString &name : std::as_const(order))
        if (counts.value(name) > best) {
            best = counts.value(name);
            leader = name;
        }
    return leader;
}

} // namespace velmaro
