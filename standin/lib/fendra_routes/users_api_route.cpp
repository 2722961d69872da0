#include "standin/lib/fendra_backend.h"

#include <array>
#include <string_view>

namespace standin {

using velmaro::Json;

namespace {

// The member record of the creation, key by key in this order.
constexpr std::array<std::string_view, 12> recordKeys{
    "cognome", "nome",  "indirizzo", "localita",   "provincia", "nazione",
    "cap",     "stato", "email",     "flagSessoM", "cel",       "password"};

std::optional<Json> parsed(const QByteArray &body) {
    Json value = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

QString text(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Why the record is not one the service takes; empty when it is.
QString recordProblem(const Json &record) {
    if (!record.is_object() || record.size() != recordKeys.size())
        return QStringLiteral("ogni utente ha le sue 12 chiavi");
    size_t i = 0;
    for (const auto &[key, value] : record.items()) {
        if (key != recordKeys[i++])
            return QStringLiteral("chiave inattesa: %1").arg(QString::fromStdString(key));
        const bool nullable = key == "cognome" || key == "nome";
        const bool ok = key == "flagSessoM" ? value.is_boolean()
                                            : value.is_string() || (nullable && value.is_null());
        if (!ok) return QStringLiteral("valore non valido per %1").arg(QString::fromStdString(key));
    }
    if (text(record["email"]).isEmpty()) return QStringLiteral("email mancante");
    if (text(record["password"]).isEmpty()) return QStringLiteral("password mancante");
    return {};
}

} // namespace

HttpResponse FendraBackend::_usersApiRoute(const HttpRequest &r, const QString &action) {
    if (action == u"getUsersList") {
        if (r.method != "GET")
            return valueAnswer(false, QStringLiteral("Metodo non ammesso"), {}, 405);
        return HttpResponse::json(accounts());
    }
    if (action != u"createUser" && action != u"deleteUser")
        return valueAnswer(false, QStringLiteral("Azione sconosciuta: ") + action, {}, 404);
    if (r.method != "POST")
        return valueAnswer(false, QStringLiteral("Metodo non ammesso"), {}, 405);
    const std::optional<Json> body = parsed(r.body);
    if (!body || !body->is_array())
        return valueAnswer(false, QStringLiteral("Atteso un elenco JSON"), {}, 400);
    return action == u"createUser" ? _createUsers(*body) : _deleteUsers(*body);
}

HttpResponse FendraBackend::_createUsers(const Json &records) {
    // All or nothing: one bad record refuses the whole request.
    for (const Json &record : records)
        if (const QString problem = recordProblem(record); !problem.isEmpty())
            return valueAnswer(false, QStringLiteral("Richiesta non valida: ") + problem, {}, 400);
    int created = 0, updated = 0;
    for (const Json &record : records) {
        Json listed = Json::object();
        listed["Email"] = record["email"];
        listed["Nome"] = record["nome"];
        listed["Cognome"] = record["cognome"];
        listed["Cel"] = record["cel"];
        listed["Stato"] = "Attivo";
        const QString password = text(record["password"]);
        if (Account *existing = _find(text(record["email"]))) {
            existing->listed = std::move(listed);
            existing->memberPassword = password;
            ++updated;
        } else {
            _accounts.push_back({std::move(listed), password});
            ++created;
        }
    }
    return valueAnswer(true, QStringLiteral("Success"),
                       Json{{"created", created}, {"updated", updated}});
}

HttpResponse FendraBackend::_deleteUsers(const Json &items) {
    for (const Json &item : items)
        if (!item.is_object() || item.size() != 1 || !item.contains("email") ||
            !item["email"].is_string())
            return valueAnswer(false, QStringLiteral("Richiesta non valida: atteso {\"email\"}"),
                               {}, 400);
    int deleted = 0;
    for (const Json &item : items) {
        const QString email = text(item["email"]);
        for (auto it = _accounts.begin(); it != _accounts.end(); ++it) {
            if (text(it->listed["Email"]).compare(email, Qt::CaseInsensitive) == 0) {
                _accounts.erase(it);
                ++deleted;
                break;
            }
        }
    }
    return valueAnswer(true, QStringLiteral("Success"), Json{{"deleted", deleted}});
}

} // namespace standin
