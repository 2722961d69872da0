#pragma once

#include "velmaro_core/local/http_exception.h"

#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace velmaro {

// How one exchange ended: the answer when a status arrived, and the
// transport's error (NoError for a 2xx answer).
struct HttpOutcome {
    std::optional<HttpAnswer> answer;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    bool untrustedPeer = false;

    bool succeeded() const;
};

// The HTTPS client of the local services (backend and backup): JSON bodies,
// no base address, no default headers, no cookies or credentials, no time-outs,
// no redirects followed, and only the local services' own certificate trusted.
class LocalHttpClient {
public:
    // Without a manager the program-wide one is used.
    explicit LocalHttpClient(QNetworkAccessManager *manager = nullptr);

    void setNetworkManager(QNetworkAccessManager *manager) { _manager = manager; }
    QNetworkAccessManager *networkManager() const;

    // One exchange; never throws for a failed exchange, the outcome tells.
    QCoro::Task<HttpOutcome> send(QByteArray method, QUrl url,
                                  std::optional<Json> body = std::nullopt) const;

    // The client's own error for a failed exchange.
    static HttpException failure(const HttpOutcome &outcome);

    // A JSON content type gives the parsed document (the text when it does
    // not parse); any other type gives the text; an empty answer gives null.
    static Json decode(const QByteArray &contentType, const QByteArray &bytes);

    // The network manager that lives for the whole run of the program.
    static QNetworkAccessManager *programManager();
    // A request that follows no redirect, keeps no cookies nor credentials
    // between calls, and is bounded by its caller rather than by Qt.
    static void isolate(QNetworkRequest &request);

private:
    QPointer<QNetworkAccessManager> _manager;
};

} // namespace velmaro
