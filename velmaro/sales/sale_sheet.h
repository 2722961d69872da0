#pragma once

#include "ui_kit/overlays/sheet.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace uikit {
class Button;
}

namespace velmaro {

class CheckoutSection;
class NewSaleProvider;
class SelectedUserCard;
class SelectProductsSection;
class SelectUserSection;
class ShadStepper;

// The new-sale wizard, rising from the bottom of the window: choose the
// member, fill the cart, check out. It works on the program's one draft and
// leaves it in place when it closes, so the sale can be resumed; closing
// with a draft asks whether to keep it.
class SaleSheet : public uikit::Sheet {
    Q_OBJECT
public:
    enum Step { selectUser = 0, selectProducts = 1, checkout = 2 };

    // Opens at the member (0) or at the cart (1).
    SaleSheet(QWidget *context, int initialStep, NewSaleProvider &provider,
              const Clock &clock = Clock::system());
    SaleSheet(QWidget *context, int initialStep);

    // Opens it over the window of `context`; resolves once it has closed.
    static QCoro::Task<void> present(QWidget *context, int initialStep);

    int currentStep() const { return _step; }
    void goTo(int step);
    void back();
    // The close button, Esc and a click outside: closes at once without a
    // draft, otherwise asks "Salvare la vendita come bozza?".
    QCoro::Task<void> requestClose();

    ShadStepper *stepper() const { return _stepper; }
    SelectedUserCard *userCard() const { return _userCard; }
    uikit::Button *backButton() const { return _back; }
    uikit::Button *closeButton() const { return _close; }
    // The section of the current step (only that one is not null).
    SelectUserSection *userSection() const { return _userSection; }
    SelectProductsSection *productsSection() const { return _productsSection; }
    CheckoutSection *checkoutSection() const { return _checkoutSection; }

    static constexpr int heightGap = 120;

protected:
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _showStep();
    void _chooseMember(const User &member);

    NewSaleProvider &_provider;
    const Clock &_clock;
    int _step;
    bool _asking = false;
    ShadStepper *_stepper;
    SelectedUserCard *_userCard;
    uikit::Button *_back;
    uikit::Button *_close;
    QVBoxLayout *_sectionSlot;
    QWidget *_section = nullptr;
    SelectUserSection *_userSection = nullptr;
    SelectProductsSection *_productsSection = nullptr;
    CheckoutSection *_checkoutSection = nullptr;
};

} // namespace velmaro
