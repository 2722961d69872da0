#pragma once

#include "ui_kit/overlays/sheet.h"
#include "velmaro_core/models/sale.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace uikit {
class Card;
}

namespace velmaro {

class NoteCard;
class PaymentMethodTiles;
class PaymentStateControl;
class SaleInstallmentsEditor;
class SaleLinesCard;

// A saved sale from the bottom of the window: its member, how it is paid,
// its instalments' due dates, notes and paid flags, the lines sold and the
// note. Every change is made on the sale object itself (the row's); nothing
// is sent until "Salva", and the sheet stays open after it.
class SaleDetailsSheet : public uikit::Sheet {
    Q_OBJECT
public:
    SaleDetailsSheet(QWidget *context, std::shared_ptr<Sale> sale);

    // Opens it and resolves when it has closed, in whatever way.
    static QCoro::Task<void> present(QWidget *context, std::shared_ptr<Sale> sale);

    // "Dettagli Vendita #12" ("#-" for a sale without an id).
    static QString titleFor(const Sale &sale);

    const std::shared_ptr<Sale> &sale() const { return _sale; }
    QCoro::Task<void> save();

    enum class MemberState { loading, failed, found };
    MemberState memberState() const { return _memberState; }
    uikit::Card *memberCard() const { return _memberCard; }
    PaymentStateControl *paymentState() const { return _state; }
    PaymentMethodTiles *methodTiles() const { return _tiles; }
    // Null when the sale does not use instalments.
    SaleInstallmentsEditor *installmentsEditor() const { return _editor; }
    SaleLinesCard *linesCard() const { return _lines; }
    NoteCard *noteCard() const { return _note; }
    uikit::Button *saveButton() const { return _save; }

signals:
    // The member and the plan have been read.
    void loaded();

private:
    QCoro::Task<void> _loadMember();
    QCoro::Task<void> _loadPlan();
    QWidget *_buildPaymentCard();
    void _refreshPayment();
    void _loadedPart();

    std::shared_ptr<Sale> _sale;
    uikit::Card *_memberCard;
    MemberState _memberState = MemberState::loading;
    PaymentStateControl *_state = nullptr;
    PaymentMethodTiles *_tiles = nullptr;
    SaleInstallmentsEditor *_editor = nullptr;
    SaleLinesCard *_lines;
    NoteCard *_note;
    uikit::Button *_save;
    int _pending = 2;
};

} // namespace velmaro
