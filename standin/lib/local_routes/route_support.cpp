#include "standin/lib/local_routes/route_support.h"

namespace standin::routes {

using namespace velmaro;

HttpResponse ok(Json body) { return HttpResponse::json(okEnvelope(std::move(body))); }
HttpResponse ok() { return ok(Json(nullptr)); }
HttpResponse refuse(const QString &reason, int status) {
    return HttpResponse::json(refusalEnvelope(reason), status);
}
[[noreturn]] void fail(const QString &reason, int status) { throw Refusal{reason, status}; }

[[noreturn]] void notFound(const HttpRequest &r) {
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

Json bodyOf(const HttpRequest &r) {
    Json body = Json::parse(r.body.constData(), r.body.constData() + r.body.size(), nullptr, false);
    if (body.is_discarded()) fail(QStringLiteral("Corpo della richiesta non valido"));
    return body;
}

Json arrayBody(const HttpRequest &r) {
    Json body = bodyOf(r);
    if (!body.is_array()) fail(QStringLiteral("Atteso un elenco"));
    return body;
}

Json objectBody(const HttpRequest &r) {
    Json body = bodyOf(r);
    if (!body.is_object()) fail(QStringLiteral("Atteso un oggetto"));
    return body;
}

std::optional<QString> param(const HttpRequest &r, const char *key) {
    const QString k = QString::fromLatin1(key);
    if (!r.query.hasQueryItem(k)) return std::nullopt;
    const QString v = r.query.queryItemValue(k, QUrl::FullyDecoded);
    if (v == u"null") return std::nullopt;
    return v;
}

std::optional<int> intParam(const HttpRequest &r, const char *key) {
    const auto v = param(r, key);
    if (!v) return std::nullopt;
    bool good = false;
    const int n = v->toInt(&good);
    if (!good) fail(QStringLiteral("Parametro %1 non valido").arg(QString::fromLatin1(key)));
    return n;
}

std::optional<DateTime> dateParam(const HttpRequest &r, const char *key) {
    const auto v = param(r, key);
    if (!v) return std::nullopt;
    const auto d = DateTime::tryParse(*v);
    if (!d) fail(QStringLiteral("Data %1 non valida").arg(QString::fromLatin1(key)));
    return d;
}

bool flagParam(const HttpRequest &r, const char *key) { return param(r, key) == u"true"; }

int idSegment(const QString &segment) {
    bool good = false;
    const int id = segment.toInt(&good);
    if (!good) fail(QStringLiteral("Identificativo non valido: ") + segment, 404);
    return id;
}

Span spanOf(const std::optional<DateTime> &start, const std::optional<DateTime> &end) {
    Span s;
    if (start && (!end || end->toLocal().date() == start->toLocal().date())) {
        s.from = DateTime::fromDate(start->toLocal().date());
        s.to = s.from->addDays(1);
        return s;
    }
    s.from = start;
    if (end) {
        const DateTime local = end->toLocal();
        s.to = local.time() == QTime(0, 0) && local.microsecond() == 0 ? local.addDays(1)
                                                                       : end->addUsecs(1);
    }
    return s;
}

bool filled(const std::optional<QString> &s) { return s && !s->trimmed().isEmpty(); }
bool set(const std::optional<int> &flag) { return flag.value_or(0) == 1; }

bool containsText(const std::optional<QString> &field, const QString &needle) {
    return field && field->contains(needle, Qt::CaseInsensitive);
}

QString fullName(const User &u) {
    return (u.name.value_or(QString()) + u' ' + u.surname.value_or(QString())).trimmed();
}

} // namespace standin::routes
