#include "velmaro/sales/payment_state_control.h"

#include "ui_kit/controls/switch.h"
#include "ui_kit/controls/text.h"
#include "velmaro/shared/payment_status_badge.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace velmaro {

PaymentStateControl::PaymentStateControl(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _label = new uikit::Text(QStringLiteral("Saldato"), uikit::TextStyle::label);
    _switch = new uikit::Switch;
    _switch->setAccessibleName(QStringLiteral("Saldato"));
    _badge = new PaymentStatusBadge(0);
    row->addWidget(_badge);
    row->addWidget(_label);
    row->addWidget(_switch);
    connect(_switch, &QAbstractButton::clicked, this, &PaymentStateControl::paidToggled);
    set(false, 0);
}

void PaymentStateControl::set(bool installments, int completed) {
    _badge->setCompleted(completed);
    _badge->setVisible(installments);
    _label->setVisible(!installments);
    _switch->setVisible(!installments);
    const QSignalBlocker quiet(_switch);
    _switch->setChecked(completed == 1);
}

bool PaymentStateControl::showsBadge() const { return !_badge->isHidden(); }

} // namespace velmaro
