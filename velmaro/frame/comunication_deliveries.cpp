#include "velmaro/frame/comunication_deliveries.h"

#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/services/comunication_sender_service.h"

#include <QPointer>

namespace velmaro {

namespace {

// Runs one send to its end; nobody awaits it, so it keeps what it needs and
// reports through a holder that may be gone by then.
QCoro::Task<void> runSend(ComunicationSenderService sender, Comunication campaign,
                          ComunicationDeliveries::ErrorReporter reportError,
                          std::function<void()> ended) {
    try {
        co_await sender.send(std::move(campaign));
    } catch (...) {
        if (reportError) reportError(std::current_exception());
    }
    ended();
}

} // namespace

ComunicationDeliveries::ComunicationDeliveries(QObject *parent)
    : ComunicationDeliveries(
          [](ComunicationRepository repository) { return ComunicationSenderService(repository); },
          [](std::exception_ptr error) { UiUtils::showDestructiveToast(error); }, parent) {}

ComunicationDeliveries::ComunicationDeliveries(SenderFactory makeSender, ErrorReporter reportError,
                                               QObject *parent)
    : QObject(parent), _makeSender(std::move(makeSender)), _reportError(std::move(reportError)) {}

QCoro::Task<Comunication> ComunicationDeliveries::create(ComunicationRepository repository,
                                                         Comunication campaign,
                                                         std::function<void(int)> kept) {
    QPointer<ComunicationDeliveries> self(this);
    // A campaign that an earlier try left behind is completed, not added again.
    Comunication stored;
    if (campaign.id)
        stored = co_await repository.update(std::move(campaign));
    else
        stored = co_await repository.insert(std::move(campaign), std::move(kept));
    if (!self) co_return stored;
    _start(repository, stored);
    emit created(stored.id.value_or(0));
    co_return stored;
}

void ComunicationDeliveries::_start(ComunicationRepository repository, Comunication campaign) {
    ++_running;
    QPointer<ComunicationDeliveries> self(this);
    const int id = campaign.id.value_or(0);
    runSend(_makeSender(repository), std::move(campaign), _reportError, [self, id] {
        if (!self) return;
        --self->_running;
        emit self->finished(id);
    });
}

ComunicationDeliveries &comunicationDeliveries() {
    static auto *deliveries = new ComunicationDeliveries(); // lives for the whole run
    return *deliveries;
}

} // namespace velmaro
