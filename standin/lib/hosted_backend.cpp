#include "standin/lib/hosted_backend.h"

#include "velmaro_core/util/date_time.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtDebug>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <optional>

namespace standin {

using velmaro::DateTime;

QByteArray HostedRecordedRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

class HostedBackend::Server : public QAbstractHttpServer {
public:
    explicit Server(HostedBackend *owner) : _owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        // The WebSocket upgrade is taken over by the server itself.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
        HostedRecordedRequest r;
        r.method = methodName(request.method());
        r.path = request.url().path();
        r.query = request.url().query(QUrl::FullyEncoded);
        r.headers = request.headers();
        r.body = request.body();
        const Answer a = _owner->handle(r);
        auto responder = makeResponder(request, socket);
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(a.status));
        for (const auto &[name, value] : a.headers)
            responder.writeHeader(name, value);
        responder.writeHeader("Content-Length", QByteArray::number(a.body.size()));
        responder.writeBody(a.body);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    static QByteArray methodName(QHttpServerRequest::Method m) {
        switch (m) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        default:
            return "UNKNOWN";
        }
    }
    HostedBackend *_owner;
};

namespace {

QList<QPair<QString, QString>> decodeQuery(const QString &query) {
    QList<QPair<QString, QString>> pairs;
    for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        pairs.append(
            {QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
    }
    return pairs;
}

QByteArray dumpJson(const Json &j) { return QByteArray::fromStdString(j.dump()); }

Json authError(int code, const char *errorCode, const QString &msg) {
    Json j = Json::object();
    j["code"] = code;
    j["error_code"] = errorCode;
    j["msg"] = msg.toStdString();
    return j;
}

QString randomToken() {
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

QString text(const Json &j, const char *key) {
    if (!j.is_object()) return {};
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    return cellText(*it);
}

// A timestamptz parameter reads a time without offset in the database's
// time zone, UTC, as the service's database does.
std::optional<DateTime> readTimestamptz(const QString &value) {
    const auto parsed = DateTime::tryParse(value);
    if (!parsed || parsed->isUtc()) return parsed;
    const QDateTime wall = parsed->toQDateTime();
    const QDate d = wall.date();
    const QTime t = wall.time();
    return DateTime::fromUtc(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                             t.msec(), parsed->microsecond());
}

// A timestamptz as the service writes it back: 2030-01-07T17:00:00+00:00.
QString timestamptzText(const DateTime &value) {
    QString text = value.toUtc().toIso8601();
    text.chop(1); // "Z"
    if (text.endsWith(QLatin1String(".000"))) text.chop(4);
    return text + QStringLiteral("+00:00");
}

} // namespace

HostedBackend::HostedBackend(QString anonKey, const velmaro::Clock &clock, QObject *parent)
    : QObject(parent), _anonKey(std::move(anonKey)), _clock(clock),
      _server(std::make_unique<Server>(this)), _tables([this] { return now(); }) {
    connect(_server.get(), &QAbstractHttpServer::newWebSocketConnection, this,
            &HostedBackend::onWebSocket);
}

HostedBackend::~HostedBackend() {
    for (auto &c : _sockets) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
}

quint16 HostedBackend::listen(quint16 port) {
    _port = _server->listen(QHostAddress::LocalHost, port);
    return _port;
}

QString HostedBackend::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

velmaro::DateTime HostedBackend::clockNow() const { return _clock.now().addSecs(_clockOffset); }

QString HostedBackend::now() const { return clockNow().toUtc().toIso8601(); }

void HostedBackend::seed(const Json &seed) {
    for (const auto &a : seed.value("accounts", Json::array()))
        addAccount(text(a, "email"), text(a, "password"), a.value("user_metadata", Json::object()));
    _tables.seed(seed.value("tables", Json::object()), seed.value("defaults", Json::object()));
}

void HostedBackend::addAccount(const QString &email, const QString &password,
                               const Json &metadata) {
    _accounts.push_back({QUuid::createUuid().toString(QUuid::WithoutBraces), email, password,
                         metadata.is_object() ? metadata : Json::object(), now()});
}

Json HostedBackend::userMetadata(const QString &email) const {
    for (const auto &a : _accounts)
        if (a.email.compare(email, Qt::CaseInsensitive) == 0) return a.metadata;
    return nullptr;
}

void HostedBackend::setFunctionAnswer(const QString &name, int status, const Json &body) {
    _functionAnswers[name] = {status, body};
}

// ---- requests

HostedBackend::Answer HostedBackend::handle(const HostedRecordedRequest &r) {
    _requests.push_back(r);
    emit requestReceived();
    Answer a;
    try {
        const QByteArray key = r.header("apikey");
        if (key.isEmpty()) {
            a.status = 401;
            a.body =
                R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})";
            return a;
        }
        if (key != _anonKey.toUtf8()) {
            a.status = 401;
            a.body = R"({"message":"Invalid API key","hint":"Double check your `anon` API key."})";
            return a;
        }
        if (const auto f = _failures.find({r.method, r.path}); f != _failures.end()) {
            a.status = f->second.first;
            if (--f->second.second <= 0) _failures.erase(f);
            a.body = R"({"code":"XX000","details":null,"hint":null,"message":"injected failure"})";
            return a;
        }
        if (r.path.startsWith(QLatin1String("/auth/v1/"))) return handleAuth(r, r.path.mid(9));
        const Caller caller = authenticate(r);
        if (r.path.startsWith(QLatin1String("/rest/v1/")))
            return handleRest(r, r.path.mid(9), caller);
        if (r.path.startsWith(QLatin1String("/functions/v1/")))
            return handleFunction(r, r.path.mid(14));
        a.status = 404;
        a.body = R"({"message":"no Route matched with those values"})";
    } catch (const HostedFailure &f) {
        a.status = f.status;
        a.body = dumpJson(f.body);
    } catch (const velmaro::JsonError &e) {
        a.status = 400;
        a.body = dumpJson(tableFailure(400, QStringLiteral("PGRST102"), e.message()).body);
    }
    return a;
}

int HostedBackend::accountOfToken(const QString &token, bool *expired) const {
    *expired = false;
    const auto it = _accessTokens.find(token);
    if (it == _accessTokens.end()) return -1;
    if (it->second.expiresAtMs <= clockNow().msecsSinceEpoch()) {
        *expired = true;
        return -1;
    }
    return it->second.account;
}

HostedBackend::Caller HostedBackend::authenticate(const HostedRecordedRequest &r) const {
    const QByteArray auth = r.header("Authorization");
    if (!auth.startsWith("Bearer ")) return {};
    const QString token = QString::fromUtf8(auth.mid(7));
    if (token == _anonKey) return {};
    bool expired = false;
    const int account = accountOfToken(token, &expired);
    if (expired) throw tableFailure(401, QStringLiteral("PGRST301"), QStringLiteral("JWT expired"));
    if (account < 0)
        throw tableFailure(401, QStringLiteral("PGRST301"), QStringLiteral("Invalid JWT"));
    return {account};
}

HostedBackend::Answer HostedBackend::handleRest(const HostedRecordedRequest &r, const QString &rest,
                                                const Caller &caller) {
    Answer a;
    if (rest.startsWith(QLatin1String("rpc/"))) {
        if (r.method != "POST") throw tableFailure(405, "PGRST101", "Only POST is allowed");
        return handleRpc(rest.mid(4),
                         r.body.trimmed().isEmpty() ? Json::object() : velmaro::json::parse(r.body),
                         caller);
    }
    const QString table = rest;
    const auto request = HostedTableRequest::fromQuery(decodeQuery(r.query));
    const bool single = r.header("Accept").contains("application/vnd.pgrst.object+json");
    const bool representation = r.header("Prefer").contains("return=representation");

    Json rows = Json::array();
    if (r.method == "GET") {
        rows = _tables.select(table, request);
    } else if (r.method == "POST") {
        if (!_tables.has(table))
            throw tableFailure(404, "42P01",
                               QStringLiteral("relation \"public.%1\" does not exist").arg(table));
        for (const Json &row : _tables.insert(table, velmaro::json::parse(r.body))) {
            notifyChange(table, QStringLiteral("INSERT"), row, Json::object());
            rows.push_back(row);
        }
        a.status = 201;
    } else if (r.method == "PATCH") {
        for (const auto &[old, updated] :
             _tables.update(table, request, velmaro::json::parse(r.body))) {
            notifyChange(table, QStringLiteral("UPDATE"), updated, old);
            rows.push_back(updated);
        }
    } else if (r.method == "DELETE") {
        for (const Json &old : _tables.remove(table, request)) {
            notifyChange(table, QStringLiteral("DELETE"), Json::object(), old);
            rows.push_back(old);
        }
    } else {
        throw tableFailure(405, "PGRST101", "Method not allowed");
    }

    if (r.method != "GET" && !representation) {
        a.status = r.method == "POST" ? 201 : 204;
        return a;
    }
    if (r.method != "GET") {
        // The written rows, projected by the select of the request.
        HostedTableRequest all;
        all.select = request.select;
        HostedTables view([this] { return now(); });
        view.seed(Json{{"out", rows}}, Json::object());
        rows = view.select(QStringLiteral("out"), all);
    }
    if (single) {
        if (rows.size() != 1)
            throw tableFailure(406, "PGRST116",
                               "JSON object requested, multiple (or no) rows returned",
                               QStringLiteral("The result contains %1 rows").arg(rows.size()));
        a.body = dumpJson(rows[0]);
        return a;
    }
    a.body = dumpJson(rows);
    return a;
}

HostedBackend::Answer HostedBackend::handleRpc(const QString &name, const Json &params,
                                               const Caller &caller) {
    Answer a;
    auto result = [&](const char *value) {
        a.body = dumpJson(Json(value));
        return a;
    };
    if (const auto fixed = _procedureAnswers.find(name); fixed != _procedureAnswers.end()) {
        a.body = dumpJson(fixed->second);
        return a;
    }
    if (name == QLatin1String("bookShift")) {
        if (caller.account < 0) return result("unauthorized");
        const QString gymId = text(params, "pGymId");
        const Json shiftId = params.value("pShiftId", Json());
        const Json userId = params.value("pUserId", Json());
        const Json *shift = nullptr;
        for (const auto &s : _tables.rows(QStringLiteral("shifts")))
            if (s.value("id", Json()) == shiftId) shift = &s;
        if (!shift || text(*shift, "gymId") != gymId) return result("unauthorized");
        bool userKnown = false;
        for (const auto &u : _tables.rows(QStringLiteral("users")))
            userKnown = userKnown || u.value("id", Json()) == userId;
        if (!userKnown) return result("userNotFound");
        const auto when = readTimestamptz(text(params, "pShiftDateTime"));
        if (!when || when->isBefore(clockNow())) return result("invalidDate");
        int taken = 0;
        for (const auto &b : _tables.rows(QStringLiteral("bookings"))) {
            const auto at = DateTime::tryParse(text(b, "shiftDateTime"));
            if (b.value("shiftId", Json()) != shiftId || !at || !at->isAtSameMomentAs(*when))
                continue;
            if (b.value("userId", Json()) == userId) return result("alreadyBooked");
            ++taken;
        }
        const Json seats = shift->value("maxSeats", Json());
        if (seats.is_number_integer() && taken >= seats.get<int>()) return result("full");
        Json row = Json::object();
        row["gymId"] = gymId.toStdString();
        row["shiftId"] = shiftId;
        row["userId"] = userId;
        row["shiftDateTime"] = timestamptzText(*when).toStdString();
        row["bookedAt"] = now().toStdString();
        row["status"] = "confirmed";
        for (const Json &stored : _tables.insert(QStringLiteral("bookings"), row))
            notifyChange(QStringLiteral("bookings"), QStringLiteral("INSERT"), stored,
                         Json::object());
        return result("ok");
    }
    if (name == QLatin1String("cancelBooking")) {
        if (caller.account < 0) return result("unauthorized");
        HostedTableRequest byId;
        byId.filters.push_back({QStringLiteral("id"), QStringLiteral("eq"),
                                cellText(params.value("bookingId", Json()))});
        const auto removed = _tables.remove(QStringLiteral("bookings"), byId);
        for (const Json &old : removed)
            notifyChange(QStringLiteral("bookings"), QStringLiteral("DELETE"), Json::object(), old);
        return result(removed.empty() ? "notFound" : "ok");
    }
    throw tableFailure(
        404, "PGRST202",
        QStringLiteral("Could not find the function public.%1 in the schema cache").arg(name));
}

Json HostedBackend::userJson(int account) const {
    const Account &a = _accounts.at(size_t(account));
    Json u = Json::object();
    u["id"] = a.id.toStdString();
    u["aud"] = "authenticated";
    u["role"] = "authenticated";
    u["email"] = a.email.toStdString();
    u["app_metadata"] = {{"provider", "email"}, {"providers", {"email"}}};
    u["user_metadata"] = a.metadata;
    u["created_at"] = a.createdAt.toStdString();
    return u;
}

Json HostedBackend::sessionFor(int account) {
    const QString access = randomToken(), refresh = randomToken();
    const qint64 issuedMs = clockNow().msecsSinceEpoch();
    const qint64 expiresAt = issuedMs / 1000 + _tokenLifetime;
    _accessTokens[access] = {account, issuedMs + _tokenLifetime * 1000};
    _refreshTokens[refresh] = account;
    Json s = Json::object();
    s["access_token"] = access.toStdString();
    s["token_type"] = "bearer";
    s["expires_in"] = _tokenLifetime;
    s["expires_at"] = expiresAt;
    s["refresh_token"] = refresh.toStdString();
    s["user"] = userJson(account);
    return s;
}

HostedBackend::Answer HostedBackend::handleAuth(const HostedRecordedRequest &r,
                                                const QString &rest) {
    Answer a;
    const Json body = r.body.trimmed().isEmpty() ? Json::object() : velmaro::json::parse(r.body);
    auto fail = [&](int status, const char *code, const QString &msg) {
        a.status = status;
        a.body = dumpJson(authError(status, code, msg));
        return a;
    };
    if (rest == QLatin1String("token") && r.method == "POST") {
        const QString grant = QUrlQuery(r.query).queryItemValue(QStringLiteral("grant_type"));
        if (grant == QLatin1String("password")) {
            const QString email = text(body, "email"), password = text(body, "password");
            if (email.isEmpty()) return fail(400, "validation_failed", "missing email or phone");
            for (size_t i = 0; i < _accounts.size(); ++i)
                if (_accounts[i].email.compare(email, Qt::CaseInsensitive) == 0 &&
                    _accounts[i].password == password) {
                    a.body = dumpJson(sessionFor(int(i)));
                    return a;
                }
            return fail(400, "invalid_credentials", "Invalid login credentials");
        }
        if (grant == QLatin1String("refresh_token")) {
            ++_refreshes;
            if (auto &[status, times] = _refreshFailures; times > 0) {
                --times;
                if (status == 429)
                    return fail(429, "over_request_rate_limit", "Request rate limit reached");
                if (status >= 500)
                    return fail(status, "unexpected_failure", "Internal server error");
                return fail(status, "refresh_token_not_found",
                            "Invalid Refresh Token: Refresh Token Not Found");
            }
            const auto it = _refreshTokens.find(text(body, "refresh_token"));
            if (it == _refreshTokens.end())
                return fail(400, "refresh_token_not_found",
                            "Invalid Refresh Token: Refresh Token Not Found");
            const int account = it->second;
            _refreshTokens.erase(it); // each refresh token serves once
            a.body = dumpJson(sessionFor(account));
            return a;
        }
        return fail(400, "unsupported_grant_type", "unsupported_grant_type");
    }
    const QByteArray auth = r.header("Authorization");
    bool expired = false;
    const int account = accountOfToken(QString::fromUtf8(auth.mid(7)), &expired);
    if (rest == QLatin1String("user")) {
        if (account < 0)
            return fail(403, "bad_jwt",
                        expired ? "invalid JWT: token is expired" : "invalid JWT: unable to parse");
        if (r.method == "PUT") {
            const Json data = body.value("data", Json());
            if (data.is_object())
                for (const auto &[k, v] : data.items())
                    _accounts[size_t(account)].metadata[k] = v;
        }
        a.body = dumpJson(userJson(account));
        return a;
    }
    if (rest == QLatin1String("logout") && r.method == "POST") {
        for (auto it = _refreshTokens.begin(); it != _refreshTokens.end();)
            it = it->second == account ? _refreshTokens.erase(it) : std::next(it);
        _accessTokens.erase(QString::fromUtf8(auth.mid(7)));
        a.status = 204;
        return a;
    }
    return fail(404, "not_found", "Not found");
}

HostedBackend::Answer HostedBackend::handleFunction(const HostedRecordedRequest &r,
                                                    const QString &name) {
    Answer a;
    Json body;
    try {
        body = velmaro::json::parse(r.body);
    } catch (const velmaro::JsonError &) {
        body = r.body.toStdString();
    }
    _calls.push_back({name, body, QString::fromUtf8(r.header("Authorization").mid(7))});
    emit functionCalled();
    const auto it = _functionAnswers.find(name);
    if (it != _functionAnswers.end()) {
        a.status = it->second.first;
        a.body = dumpJson(it->second.second);
    } else {
        a.body = R"({"success":true})";
    }
    return a;
}

// ---- realtime

void HostedBackend::onWebSocket() {
    while (_server->hasPendingWebSocketConnections()) {
        auto conn = std::make_unique<Connection>();
        conn->socket = _server->nextPendingWebSocketConnection();
        const QUrlQuery q(conn->socket->requestUrl());
        if (conn->socket->requestUrl().path() != QLatin1String("/realtime/v1/websocket") ||
            q.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded) != _anonKey) {
            conn->socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                                QStringLiteral("Invalid API key"));
            conn->socket.release()->deleteLater();
            continue;
        }
        Connection *raw = conn.get();
        connect(raw->socket.get(), &QWebSocket::textMessageReceived, this,
                [this, raw](const QString &t) { onFrame(raw, t); });
        connect(raw->socket.get(), &QWebSocket::disconnected, this, [this, raw] {
            for (auto it = _sockets.begin(); it != _sockets.end(); ++it)
                if (it->get() == raw) {
                    (*it)->socket.release()->deleteLater();
                    _sockets.erase(it);
                    break;
                }
        });
        _sockets.push_back(std::move(conn));
    }
}

void HostedBackend::sendFrame(Connection *c, const QString &topic, const QString &event,
                              const Json &payload, const Json &ref) {
    Json frame = Json::object();
    frame["event"] = event.toStdString();
    frame["topic"] = topic.toStdString();
    frame["payload"] = payload;
    frame["ref"] = ref;
    c->socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void HostedBackend::onFrame(Connection *c, const QString &textFrame) {
    Json frame;
    try {
        frame = velmaro::json::parse(textFrame.toUtf8());
    } catch (const velmaro::JsonError &) {
        return;
    }
    _frames.push_back(frame);
    const QString topic = text(frame, "topic"), event = text(frame, "event");
    const Json ref = frame.value("ref", Json());
    const Json payload = frame.value("payload", Json::object());
    auto reply = [&](const char *status, const Json &response) {
        sendFrame(c, topic, QStringLiteral("phx_reply"),
                  Json{{"status", status}, {"response", response}}, ref);
    };
    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        reply("ok", Json::object());
        return;
    }
    if (event == QLatin1String("phx_join")) {
        if (_unansweredJoins > 0) {
            --_unansweredJoins;
            return;
        }
        if (auto &[times, reason] = _refusedJoins; times > 0) {
            --times;
            reply("error", Json{{"reason", reason.toStdString()}});
            return;
        }
        const QString token = text(payload, "access_token");
        bool expired = false;
        if (token != _anonKey && accountOfToken(token, &expired) < 0) {
            reply("error", Json{{"reason", expired ? "Token has expired" : "Invalid token"}});
            return;
        }
        Channel ch{topic, cellText(frame.value("join_ref", ref)), {}};
        Json ids = Json::array();
        const Json config = payload.value("config", Json::object());
        for (const auto &pc : config.value("postgres_changes", Json::array())) {
            Subscription s{_nextSubscription++, text(pc, "event"), text(pc, "schema"),
                           text(pc, "table"), text(pc, "filter")};
            Json echo = pc;
            echo["id"] = s.id;
            ids.push_back(echo);
            ch.subscriptions.push_back(s);
        }
        std::erase_if(c->channels, [&](const Channel &x) { return x.topic == topic; });
        c->channels.push_back(ch);
        reply("ok", Json{{"postgres_changes", ids}});
        sendFrame(c, topic, QStringLiteral("system"),
                  Json{{"channel", topic.mid(9).toStdString()},
                       {"extension", "postgres_changes"},
                       {"message", "Subscribed to PostgreSQL"},
                       {"status", "ok"}},
                  nullptr);
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        std::erase_if(c->channels, [&](const Channel &x) { return x.topic == topic; });
        reply("ok", Json::object());
        sendFrame(c, topic, QStringLiteral("phx_close"), Json::object(), ref);
        return;
    }
    // "access_token" needs no answer: the frames log keeps it.
}

QStringList HostedBackend::joinedTopics() const {
    QStringList out;
    for (const auto &c : _sockets)
        for (const auto &ch : c->channels)
            out << ch.topic;
    return out;
}

void HostedBackend::endChannel(const QString &topic, const QString &event) {
    for (auto &c : _sockets) {
        for (const auto &ch : c->channels)
            if (ch.topic == topic)
                sendFrame(c.get(), topic, event, Json::object(), Json(ch.joinRef.toStdString()));
        std::erase_if(c->channels, [&](const Channel &x) { return x.topic == topic; });
    }
}

void HostedBackend::dropRealtimeConnections() {
    for (auto &c : _sockets)
        c->socket->abort();
}

void HostedBackend::notifyChange(const QString &table, const QString &type, const Json &record,
                                 const Json &oldRecord) {
    const Json &subject = type == QLatin1String("DELETE") ? oldRecord : record;
    Json columns = Json::array();
    for (const auto &[k, v] : subject.items())
        columns.push_back({{"name", k}});
    for (const auto &c : _sockets) {
        for (const auto &ch : c->channels) {
            Json ids = Json::array();
            for (const auto &s : ch.subscriptions) {
                if (s.table != table || (s.schema != QLatin1String("public")) ||
                    (s.event != QLatin1String("*") && s.event != type))
                    continue;
                if (!s.filter.isEmpty() && !HostedFilter::parseRealtime(s.filter).matches(subject))
                    continue;
                ids.push_back(s.id);
            }
            if (ids.empty()) continue;
            Json data = Json::object();
            data["columns"] = columns;
            data["commit_timestamp"] = now().toStdString();
            data["errors"] = nullptr;
            data["old_record"] = oldRecord;
            data["record"] = record;
            data["schema"] = "public";
            data["table"] = table.toStdString();
            data["type"] = type.toStdString();
            sendFrame(c.get(), ch.topic, QStringLiteral("postgres_changes"),
                      Json{{"data", data}, {"ids", ids}}, nullptr);
        }
    }
}

} // namespace standin
