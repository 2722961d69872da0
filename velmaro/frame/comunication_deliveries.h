#pragma once

#include "velmaro_core/models/comunication.h"
#include "velmaro_core/repositories/comunication_repository.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

namespace velmaro {

class ComunicationSenderService;

// The campaigns the program creates and sends. A send belongs to the program,
// not to the editor or the page that asked for it: it runs on when they are
// closed, and its end reaches whichever campaigns page is shown by then.
class ComunicationDeliveries : public QObject {
    Q_OBJECT
public:
    using SenderFactory = std::function<ComunicationSenderService(ComunicationRepository)>;
    using ErrorReporter = std::function<void(std::exception_ptr)>;

    // The program's senders; a failed send shows the error toast.
    explicit ComunicationDeliveries(QObject *parent = nullptr);
    ComunicationDeliveries(SenderFactory makeSender, ErrorReporter reportError,
                           QObject *parent = nullptr);

    // Stores a new campaign, starts its send without waiting for it and gives
    // the campaign as stored; throws when storing fails. `kept` hears the id of
    // a campaign that stays in the store although storing failed; creating
    // again with that id in `campaign.id` rewrites that campaign in place, so a
    // retry never stores it twice.
    QCoro::Task<Comunication> create(ComunicationRepository repository, Comunication campaign,
                                     std::function<void(int)> kept = {});

    // Sends under way.
    int running() const { return _running; }

signals:
    void created(int id);
    // A send has ended, delivered or failed (the failure went to the reporter).
    void finished(int id);

private:
    void _start(ComunicationRepository repository, Comunication campaign);

    SenderFactory _makeSender;
    ErrorReporter _reportError;
    int _running = 0;
};

// The program-wide holder, created at first use.
ComunicationDeliveries &comunicationDeliveries();

} // namespace velmaro
