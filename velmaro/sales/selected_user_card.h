#pragma once

#include "velmaro_core/models/user.h"
#include "velmaro_core/util/clock.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class QHBoxLayout;

namespace uikit {
class CrossFade;
class Text;
} // namespace uikit

namespace velmaro {

class NewSaleProvider;

// The draft's member above every step of the wizard: a bar in the colour of
// the member's validation, the avatar and the name. Follows the draft; the
// member's subscription is read again at every change of it. A tap opens
// the member's sheet over the wizard.
class SelectedUserCard : public QWidget {
    Q_OBJECT
public:
    explicit SelectedUserCard(NewSaleProvider &provider, const Clock &clock = Clock::system(),
                              QWidget *parent = nullptr);

    // The member shown; none hides the card.
    const std::optional<User> &member() const { return _member; }
    QString nameText() const;
    // The bar's colour once the validation has come; invalid while it is read.
    QColor barColor() const { return _barColor; }

signals:
    void validated();

protected:
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void _rebuild();
    QCoro::Task<void> _validate(quint64 generation, User member);

    NewSaleProvider &_provider;
    const Clock &_clock;
    std::optional<User> _member;
    quint64 _generation = 0;
    QColor _barColor;
    uikit::CrossFade *_bar = nullptr;
    uikit::Text *_name = nullptr;
    QHBoxLayout *_row;
};

} // namespace velmaro
