#include "standin/lib/fendra_backend.h"

#include "velmaro_core/util/errors.h"

namespace standin {

using velmaro::Json;

namespace {
HttpResponse message(int status, const char *text) {
    return HttpResponse::json(Json{{"Message", text}}, status);
}

bool isJson(const QByteArray &contentType) {
    return contentType.split(';').first().trimmed().compare("application/json",
                                                            Qt::CaseInsensitive) == 0;
}
} // namespace

FendraBackend::FendraBackend(QString username, QString password, QObject *parent)
    : QObject(parent), _username(std::move(username)), _password(std::move(password)) {
    _server.setHandler([this](const HttpRequest &r) {
        HttpResponse answer = handle(r);
        emit answered(r, answer);
        return answer;
    });
}

FendraBackend::~FendraBackend() = default;

void FendraBackend::useCertificate(const QString &certificatePath, const QString &keyPath) {
    _server.loadCertificate(certificatePath, keyPath);
    _tls = true;
}

quint16 FendraBackend::listen(quint16 port) { return _server.listen(port); }

QString FendraBackend::url() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

void FendraBackend::seed(const Json &data) {
    _accounts.clear();
    const auto list = data.find("accounts");
    if (list == data.end() || list->is_null()) return;
    if (!list->is_array()) throw velmaro::Exception(QStringLiteral("seed: accounts is not a list"));
    for (const Json &item : *list) {
        if (!item.is_object() || !item.contains("Email") || !item["Email"].is_string())
            throw velmaro::Exception(QStringLiteral("seed: an account without \"Email\""));
        Json listed = item;
        if (!listed.contains("Stato")) listed["Stato"] = "Attivo";
        _accounts.push_back({std::move(listed), {}});
    }
}

Json FendraBackend::accounts() const {
    Json out = Json::array();
    for (const Account &a : _accounts)
        out.push_back(a.listed);
    return out;
}

FendraBackend::Account *FendraBackend::_find(const QString &email) {
    for (Account &a : _accounts)
        if (QString::fromStdString(a.listed["Email"].get<std::string>())
                .compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

const FendraBackend::Account *FendraBackend::_find(const QString &email) const {
    return const_cast<FendraBackend *>(this)->_find(email);
}

std::optional<Json> FendraBackend::account(const QString &email) const {
    const Account *a = _find(email);
    if (!a) return std::nullopt;
    return a->listed;
}

std::optional<QString> FendraBackend::memberPassword(const QString &email) const {
    const Account *a = _find(email);
    if (!a) return std::nullopt;
    return a->memberPassword;
}

void FendraBackend::answerNext(const QString &path, int status, QByteArray body, int times) {
    _canned[path] = Canned{status, std::move(body), times};
}

HttpResponse FendraBackend::valueAnswer(bool success, const QString &text, const Json &counts,
                                        int status) {
    Json inner = Json::object();
    inner["success"] = success;
    inner["message"] = text.toStdString();
    for (const auto &[key, value] : counts.items())
        inner[key] = value;
    return HttpResponse::json(Json{{"Value", inner.dump()}}, status);
}

HttpResponse FendraBackend::handle(const HttpRequest &request) {
    _requests.push_back(request);
    const QByteArray expected = "Basic " + (_username + u':' + _password).toUtf8().toBase64();
    if (request.header("Authorization") != expected)
        return message(401, "Authorization has been denied for this request.");
    if (!isJson(request.header("Content-Type")))
        return message(415, "The request's content type must be application/json.");
    if (auto it = _canned.find(request.path); it != _canned.end()) {
        const HttpResponse canned{it->second.status, it->second.body, "application/json"};
        if (--it->second.times <= 0) _canned.erase(it);
        return canned;
    }
    const QString prefix = QStringLiteral("/api/usersAPI/");
    if (request.path.startsWith(prefix))
        return _usersApiRoute(request, request.path.mid(prefix.size()));
    return message(404, "No HTTP resource was found that matches the request URI.");
}

} // namespace standin
