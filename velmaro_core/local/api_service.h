#pragma once

#include "velmaro_core/local/http_exception.h"
#include "velmaro_core/local/local_http_client.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// The one HTTPS client of the local backend. It owns the backend's address and
// turns the backend's answer envelope {"responseType", "body"} into the
// operation's result (the "body") or an HttpException.
class ApiService {
public:
    static ApiService &instance();

    QString host() const { return _host; }
    int port() const { return _port; }
    // Applies to the next request at once; open streams keep their address.
    void setHost(const QString &host) { _host = host; }
    void setPort(int port) { _port = port; }

    LocalHttpClient &client() { return _client; }

    // "https://" + host + ":" + port + path. The host must be a plain host name
    // or IP address: anything that would change what the URL points at fails
    // here, before a request is made.
    QUrl url(const QString &pathAndQuery) const;
    // "wss://" + host + ":" + port + path, for the backend's streams.
    QUrl webSocketUrl(const QString &pathAndQuery) const;

    // Each gives the envelope's "body" of an accepted answer.
    QCoro::Task<Json> get(QString pathAndQuery);
    QCoro::Task<Json> post(QString pathAndQuery, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> put(QString pathAndQuery, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> del(QString pathAndQuery);
    // GET whose accepted answer is given as it came, for a reader that takes
    // a long list straight from the text (records::listFromAnswer); a failed
    // exchange throws as get() does.
    QCoro::Task<RawAnswer> getRaw(QString pathAndQuery);
    // POST with the body's JSON text already written.
    QCoro::Task<Json> postText(QString pathAndQuery, QByteArray jsonBody);

    // The answer steps, applied to every exchange.
    // Success step (status 2xx): the body of an "ok" envelope, else throws.
    static Json successStep(HttpAnswer answer);
    // Failure step (no connection, error status, interrupted transfer).
    static HttpException failureStep(const HttpOutcome &outcome);

    // A query value: percent-encoded as a URL query component; absent is null.
    static QString queryValue(const std::optional<QString> &value);
    static QString queryValue(std::optional<int> value);
    static QString queryValue(const std::optional<DateTime> &value); // ISO-8601
    // A path segment that carries a text, percent-encoded.
    static QString pathSegment(const QString &value);

private:
    ApiService() = default;
    static ApiService *_privateConstructor();

    QCoro::Task<Json> _request(QByteArray method, QString pathAndQuery,
                               std::optional<QByteArray> jsonBody);
    QCoro::Task<RawAnswer> _requestRaw(QByteArray method, QString pathAndQuery,
                                       std::optional<QByteArray> jsonBody);
    QUrl _buildUrl(const char *scheme, const QString &pathAndQuery) const;

    QString _host = QStringLiteral("127.0.0.1");
    int _port = 3000;
    LocalHttpClient _client;
};

// Checks a host typed in the settings: true for a host name or an IP address
// with nothing else in it (no "/", "@", "#", "?", blank, user or port).
bool isPlainHost(const QString &host);

} // namespace velmaro
