#pragma once

#include "velmaro_core/util/clock.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace uikit {
class Button;
class CrossFade;
class Switch;
} // namespace uikit

namespace velmaro {

class NewSaleProvider;
class NoteCard;
class PaymentMethodTiles;
class PaymentStateControl;
class SaleInstallmentsEditor;
class SaleLinesCard;

// Step 3 of the wizard: how the sale is paid (method, paid or by
// instalments), its lines and note, and "Completa vendita", which runs the
// checkout once at a time and then shows that the sale is done.
class CheckoutSection : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutSection(NewSaleProvider &provider, const Clock &clock = Clock::system(),
                             QWidget *parent = nullptr);

    // "Completa vendita". The button is disabled while it runs, so a second
    // press posts nothing.
    QCoro::Task<void> complete();

    bool isCompleted() const { return _completed; }
    PaymentStateControl *paymentState() const { return _state; }
    PaymentMethodTiles *methodTiles() const { return _tiles; }
    uikit::Switch *installmentsSwitch() const { return _installments; }
    // Null while instalments are off.
    SaleInstallmentsEditor *installmentsEditor() const { return _editor; }
    SaleLinesCard *linesCard() const { return _lines; }
    NoteCard *noteCard() const { return _note; }
    uikit::Button *completeButton() const { return _complete; }

signals:
    // The lines card has the draft's plan.
    void linesLoaded();
    void checkedOut();

private:
    void _rebuild();
    QWidget *_buildForm();
    QWidget *_buildDone();
    QCoro::Task<void> _loadLines();

    NewSaleProvider &_provider;
    const Clock &_clock;
    bool _completed = false;
    uikit::CrossFade *_fade;
    QWidget *_form = nullptr;
    QVBoxLayout *_paymentBox = nullptr;
    PaymentStateControl *_state = nullptr;
    PaymentMethodTiles *_tiles = nullptr;
    uikit::Switch *_installments = nullptr;
    SaleInstallmentsEditor *_editor = nullptr;
    QWidget *_editorBox = nullptr;
    SaleLinesCard *_lines = nullptr;
    NoteCard *_note = nullptr;
    uikit::Button *_complete = nullptr;
};

} // namespace velmaro
