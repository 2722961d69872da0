#pragma once

#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/preferences/preference.h"
#include "velmaro_core/util/clock.h"
#include "velmaro_core/util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace velmaro {

// What the training-program service answered to the creation of the accounts.
struct FendraSyncResult {
    QString message;
    // Whether the message reports success: it contains "success" in any case
    // ("Utenti creati con successo", "Success: 3 utenti creati") and is not a
    // plain negative ("unsuccessful", "not success", "insuccess"); a "success"
    // flag of false also refuses it.
    bool success = false;
};

// Keeps the member accounts at the training-program service in line with the
// gym: a member switched on for it, with an e-mail and not refused by the
// Validator, gets an account there; the service's active accounts whose
// member no longer qualifies, or is no longer in the local backend, are
// deleted. An account is deleted only on an answer of the local backend:
// when a lookup fails the sync fails before any deletion.
class FendraService {
public:
    // Where the service is and the password that every member gets there
    // (installation settings).
    struct Endpoint {
        QString url;
        QString memberPassword;
    };

    static FendraService &instance();
    // Tests build their own; a null network uses the program's manager.
    FendraService(SecureStorage &storage, Endpoint endpoint,
                  QNetworkAccessManager *network = nullptr, const Clock &clock = Clock::system());

    Preference &username() { return _username; }
    Preference &password() { return _password; }
    Preference &syncInFendra() { return _syncInFendra; }

    // Both the user name and the password are stored and not empty.
    bool hasSavedCredentials() const;
    void setPassword(const QString &password);

    // Reads the qualifying members, deletes the accounts that no longer
    // qualify, then sends every qualifying member again. Fails with the
    // failure's error; a creation answer that does not report success is a
    // result, not a failure.
    QCoro::Task<FendraSyncResult> sync();

    // The member as the service's creation request takes it.
    static Json memberRecord(const User &user, const QString &memberPassword);
    // Reads the creation answer's body: a JSON object whose "Value" is the
    // text of a JSON object holding "message". Throws JsonError otherwise.
    static FendraSyncResult readCreateAnswer(const QByteArray &body);
    // The e-mail addresses of the active accounts in the list's body.
    static QStringList activeEmails(const QByteArray &body);

    // The member may have an account: switched on, with an e-mail, and not
    // refused by the Validator.
    static bool qualifies(const User &user, const std::optional<Subscription> &subscription,
                          const Clock &clock);

private:
    static FendraService *_privateConstructor();

    struct Answer {
        int status = 0;
        QByteArray body;
    };
    // One request with the account's headers; throws when no answer came.
    QCoro::Task<Answer> _send(QByteArray method, QString path, std::optional<Json> body);

    QCoro::Task<void> _cleanList();
    QCoro::Task<void> _delete(QStringList emails);
    QCoro::Task<FendraSyncResult> _create(QList<User> users);

    Endpoint _endpoint;
    QNetworkAccessManager *_network;
    const Clock &_clock;
    Preference _username;
    Preference _password;
    Preference _syncInFendra;
};

} // namespace velmaro
