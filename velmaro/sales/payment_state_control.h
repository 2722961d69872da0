#pragma once

#include <QWidget>

namespace uikit {
class Switch;
class Text;
} // namespace uikit

namespace velmaro {

class PaymentStatusBadge;

// The end of a payment card's header: while instalments are in use the
// sale's payment state as a badge (the instalments decide it), otherwise
// "Saldato" with a switch that is on when the sale is paid.
class PaymentStateControl : public QWidget {
    Q_OBJECT
public:
    explicit PaymentStateControl(QWidget *parent = nullptr);

    void set(bool installments, int completed);

    uikit::Switch *paidSwitch() const { return _switch; }
    PaymentStatusBadge *badge() const { return _badge; }
    bool showsBadge() const;

signals:
    // The desk turned the switch.
    void paidToggled(bool paid);

private:
    uikit::Text *_label;
    uikit::Switch *_switch;
    PaymentStatusBadge *_badge;
};

} // namespace velmaro
