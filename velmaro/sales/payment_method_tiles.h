#pragma once

#include "velmaro_core/enums/payment_method.h"

#include <QFont>
#include <QWidget>

namespace velmaro {

// "Contanti", "Carta", "Bonifico" side by side, each an icon over its label;
// the chosen one in the primary colour with a 2-wide border on an 8 % fill.
class PaymentMethodTiles : public QWidget {
    Q_OBJECT
public:
    // The weight of the chosen tile's label.
    explicit PaymentMethodTiles(PaymentMethod method, QFont::Weight chosenWeight = QFont::DemiBold,
                                QWidget *parent = nullptr);

    void setMethod(PaymentMethod method);
    PaymentMethod method() const { return _method; }
    // The tile of a method, as the desk clicks it.
    QWidget *tile(PaymentMethod method) const;

signals:
    // A tap on a tile.
    void chosen(PaymentMethod method);

private:
    PaymentMethod _method;
    QList<QWidget *> _tiles;
};

} // namespace velmaro
