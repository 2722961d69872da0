#pragma once

#include "standin/lib/https_server.h"

#include "velmaro_core/util/json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace standin {

// The training-program service's account of the demo gym and the password
// that the demo's installation gives every member there.
struct FendraDemoAccount {
    QString username = QStringLiteral("palestra-demo");
    QString password = QStringLiteral("demo-fendra");
    QString memberPassword = QStringLiteral("482913607");
};

// The training-program service on 127.0.0.1, as the desk program reaches it:
// the gym's account checked on every request (HTTP Basic), JSON requests
// only, and the member accounts in memory behind the three requests of its
// users API. Plain HTTP, or HTTPS once given a certificate.
//
// Seed: {"accounts": [{"Email", "Nome", "Cognome", "Cel", "Stato"}]}. The
// creation makes "Attivo" accounts, or updates and reactivates the one of an
// address it already has (addresses compare in any case); the deletion
// removes them.
class FendraBackend : public QObject {
    Q_OBJECT
public:
    FendraBackend(QString username, QString password, QObject *parent = nullptr);
    ~FendraBackend() override;

    // Before listen(): TLS with this certificate (PEM files; throws when unreadable).
    void useCertificate(const QString &certificatePath, const QString &keyPath);
    // 0 picks a free port. Returns the port, or 0 when it could not listen.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return _server.port(); }
    QString url() const; // http(s)://127.0.0.1:port

    void seed(const velmaro::Json &data);
    // Every account in order, as the list answers them.
    velmaro::Json accounts() const;
    std::optional<velmaro::Json> account(const QString &email) const;
    // The member password the account was last created or updated with.
    std::optional<QString> memberPassword(const QString &email) const;

    // Every request seen, headers included (never logged).
    const QList<HttpRequest> &requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }
    // Answers the next `times` requests to the path with this status and
    // body, in place of the service's own answer.
    void answerNext(const QString &path, int status, QByteArray body, int times = 1);

    // The route handler, reachable without the network.
    HttpResponse handle(const HttpRequest &request);

    // The creation and deletion answer: {"Value": the text of {"success",
    // "message", ...counts}}.
    static HttpResponse valueAnswer(bool success, const QString &message,
                                    const velmaro::Json &counts = velmaro::Json::object(),
                                    int status = 200);

signals:
    // Every request that came over the network, with what it was answered.
    void answered(const HttpRequest &request, const HttpResponse &answer);

private:
    struct Account {
        velmaro::Json listed; // "Email", "Nome", "Cognome", "Cel", "Stato"
        QString memberPassword;
    };
    struct Canned {
        int status;
        QByteArray body;
        int times;
    };

    HttpResponse _usersApiRoute(const HttpRequest &r, const QString &action);
    HttpResponse _createUsers(const velmaro::Json &records);
    HttpResponse _deleteUsers(const velmaro::Json &items);
    Account *_find(const QString &email);
    const Account *_find(const QString &email) const;

    HttpsServer _server;
    QString _username;
    QString _password;
    bool _tls = false;
    std::vector<Account> _accounts;
    QList<HttpRequest> _requests;
    std::map<QString, Canned> _canned;
};

} // namespace standin
