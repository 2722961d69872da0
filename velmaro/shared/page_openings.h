#pragma once

#include "velmaro_core/models/sale.h"
#include "velmaro_core/models/user.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace velmaro {

class NewSaleProvider;
class QuorraApiProvider;

// The sheets and dialogs of one page that the others open. Pages do not see
// each other: the shell sets these to the real ones as the program's library
// loads, before any page is built. One left unset opens nothing.
struct PageOpenings {
    // The member sheet for this member (the very object of the caller's list,
    // edited in place), or for a new member when none is given; resolves when
    // the sheet closes.
    std::function<QCoro::Task<void>(QWidget *context, std::shared_ptr<User> member)> userSheet;
    // The new-sale wizard at its cart on that draft; resolves once it is closed.
    std::function<QCoro::Task<void>(QWidget *context, NewSaleProvider &draft)> saleWizard;
    // A saved sale's details on the caller's sale object; resolves when they close.
    std::function<QCoro::Task<void>(QWidget *context, std::shared_ptr<Sale> sale)> saleDetails;
    // "Nuovo Invio" to these members through that sending program (the
    // program's own when null); the dialog deletes itself once closed.
    std::function<void(QWidget *context, QList<User> members, QuorraApiProvider *provider)>
        whatsAppSend;
};

// The program-wide openings.
PageOpenings &pageOpenings();

} // namespace velmaro
