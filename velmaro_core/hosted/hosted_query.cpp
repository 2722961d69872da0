#include "velmaro_core/hosted/hosted_query.h"

#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/hosted/hosted_error.h"

#include <QUrl>

namespace velmaro {

QByteArray HostedRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

namespace hosted {

QString encodeQueryValue(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "(),*"));
}

QString listItem(const QString &value) {
    static const QString reserved = QStringLiteral(",.:()\"\\ ");
    bool quote = value.isEmpty();
    for (const QChar c : value)
        quote = quote || reserved.contains(c) || c.isSpace();
    if (!quote) return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString likeLiteral(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

QString compactSelect(const QString &columns) {
    QString out;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out += c;
    }
    return out;
}

} // namespace hosted

HostedQuery::HostedQuery(HostedBackendClient *client, QString table)
    : _client(client), _table(std::move(table)) {}

HostedQuery &HostedQuery::select(const QString &columns) {
    _select = hosted::compactSelect(columns);
    return *this;
}

HostedQuery &HostedQuery::insert(const Json &rows) {
    _method = "POST";
    _body = rows;
    return *this;
}

HostedQuery &HostedQuery::update(const Json &values) {
    _method = "PATCH";
    _body = values;
    return *this;
}

HostedQuery &HostedQuery::remove() {
    _method = "DELETE";
    _body.reset();
    return *this;
}

HostedQuery &HostedQuery::eq(const QString &column, const QString &value) {
    _params.append({column, QStringLiteral("eq.") + value});
    return *this;
}

HostedQuery &HostedQuery::eq(const QString &column, qint64 value) {
    return eq(column, QString::number(value));
}

HostedQuery &HostedQuery::ilike(const QString &column, const QString &pattern) {
    _params.append({column, QStringLiteral("ilike.") + pattern});
    return *this;
}

HostedQuery &HostedQuery::in(const QString &column, const QStringList &values) {
    QStringList items;
    for (const auto &v : values)
        items << hosted::listItem(v);
    _params.append({column, QStringLiteral("in.(") + items.join(QLatin1Char(',')) + ")"});
    return *this;
}

HostedQuery &HostedQuery::in(const QString &column, const std::vector<int> &values) {
    QStringList items;
    for (int v : values)
        items << QString::number(v);
    return in(column, items);
}

HostedQuery &HostedQuery::order(const QString &column, bool ascending, bool nullsFirst) {
    _orders << column + (ascending ? ".asc" : ".desc") +
                   (nullsFirst ? ".nullsfirst" : ".nullslast");
    return *this;
}

HostedQuery &HostedQuery::limit(int count) {
    _limit = count;
    return *this;
}

HostedRequest HostedQuery::request(bool singleObject) const {
    HostedRequest r;
    r.method = _method;
    r.path = QStringLiteral("/rest/v1/") + _table;
    QStringList parts;
    auto add = [&](const QString &key, const QString &value) {
        parts << hosted::encodeQueryValue(key) + QLatin1Char('=') + hosted::encodeQueryValue(value);
    };
    if (_select) add(QStringLiteral("select"), *_select);
    for (const auto &[key, value] : _params)
        add(key, value);
    if (!_orders.isEmpty()) add(QStringLiteral("order"), _orders.join(QLatin1Char(',')));
    if (_limit) add(QStringLiteral("limit"), QString::number(*_limit));
    r.query = parts.join(QLatin1Char('&'));

    const bool reading = _method == "GET";
    r.headers.append(qMakePair(QByteArray(reading ? "Accept-Profile" : "Content-Profile"),
                               QByteArray("public")));
    r.headers.append(qMakePair(
        QByteArray("Accept"),
        QByteArray(singleObject ? "application/vnd.pgrst.object+json" : "application/json")));
    if (_body) {
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        r.body = QByteArray::fromStdString(_body->dump());
    }
    if (!reading) {
        r.headers.append(
            qMakePair(QByteArray("Prefer"),
                      QByteArray(_select ? "return=representation" : "return=minimal")));
    }
    return r;
}

namespace {
Json bodyJson(const HostedResponse &answer) {
    if (answer.body.trimmed().isEmpty()) return Json(nullptr);
    return json::parse(answer.body);
}
} // namespace

QCoro::Task<Json> HostedQuery::execute() const {
    const HostedRequest r = request();
    auto *client = _client;
    const HostedResponse answer = co_await client->send(r);
    co_return bodyJson(answer);
}

QCoro::Task<Json> HostedQuery::single() const {
    const HostedRequest r = request(true);
    auto *client = _client;
    const HostedResponse answer = co_await client->send(r);
    co_return bodyJson(answer);
}

QCoro::Task<std::optional<Json>> HostedQuery::maybeSingle() const {
    const HostedRequest r = request();
    auto *client = _client;
    const HostedResponse answer = co_await client->send(r);
    const Json rows = bodyJson(answer);
    if (!rows.is_array() || rows.empty()) co_return std::nullopt;
    if (rows.size() > 1)
        throw HostedError(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                          406, QStringLiteral("PGRST116"),
                          QStringLiteral("The result contains %1 rows").arg(rows.size()));
    co_return rows.at(0);
}

} // namespace velmaro
