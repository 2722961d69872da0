#include "standin/lib/cloud_documents.h"

#include "standin/lib/https_server.h"

#include <QDateTime>

namespace standin {

using velmaro::Json;

namespace {
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

HttpResponse serviceError(int status, const QString &message) {
    const char *name = status == 404   ? "NOT_FOUND"
                       : status == 400 ? "INVALID_ARGUMENT"
                       : status == 403 ? "PERMISSION_DENIED"
                                       : "UNAVAILABLE";
    return HttpResponse::json(
        Json{{"error", {{"code", status}, {"message", message.toStdString()}, {"status", name}}}},
        status);
}
} // namespace

CloudDocuments::CloudDocuments(QString project, QObject *parent)
    : QObject(parent), _server(std::make_unique<HttpsServer>()), _project(std::move(project)) {
    _server->setHandler([this](const HttpRequest &request) -> HttpResponse {
        ++_requests;
        if (_failStatus != 0)
            return serviceError(_failStatus, QStringLiteral("The service is failing"));
        // /v1/projects/<project>/databases/(default)/documents/<collection>[/<id>]
        const QStringList parts = request.path.split(QLatin1Char('/'));
        if (parts.size() < 8 || parts.size() > 9 || !parts[0].isEmpty() ||
            parts[1] != QLatin1String("v1") || parts[2] != QLatin1String("projects") ||
            parts[4] != QLatin1String("databases") || parts[5] != QLatin1String("(default)") ||
            parts[6] != QLatin1String("documents"))
            return serviceError(404, QStringLiteral("No such resource: ") + request.path);
        if (parts[3] != _project)
            return serviceError(404, QStringLiteral("Project '%1' not found.").arg(parts[3]));
        const QString collection = parts[7];
        if (parts.size() == 8) {
            if (request.method != "GET") return serviceError(400, QStringLiteral("Bad method"));
            Json documents = Json::array();
            if (auto it = _collections.find(collection); it != _collections.end())
                for (const auto &[id, document] : it->second)
                    documents.push_back(_documentJson(collection, id, document));
            // An empty collection answers an empty object.
            return HttpResponse::json(documents.empty() ? Json::object()
                                                        : Json{{"documents", documents}});
        }
        const QString id = parts[8];
        if (request.method == "PATCH") {
            Json body;
            try {
                body = velmaro::json::parse(request.body);
            } catch (const velmaro::JsonError &e) {
                return serviceError(400, e.message());
            }
            if (!body.is_object() || !body.contains("fields") || !body["fields"].is_object())
                return serviceError(400, QStringLiteral("A document needs \"fields\""));
            setDocument(collection, id, body["fields"]);
            return HttpResponse::json(_documentJson(collection, id, _collections[collection][id]));
        }
        if (request.method != "GET") return serviceError(400, QStringLiteral("Bad method"));
        auto it = _collections.find(collection);
        if (it == _collections.end() || !it->second.count(id))
            return serviceError(404, QStringLiteral("Document not found."));
        return HttpResponse::json(_documentJson(collection, id, it->second.at(id)));
    });
}

CloudDocuments::~CloudDocuments() = default;

quint16 CloudDocuments::listen(quint16 port) { return _server->listen(port); }

QString CloudDocuments::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_server->port());
}

void CloudDocuments::setDocument(const QString &collection, const QString &id, const Json &fields) {
    auto &documents = _collections[collection];
    auto it = documents.find(id);
    if (it == documents.end()) {
        const QString time = now();
        documents[id] = Document{fields, time, time};
        return;
    }
    it->second.fields = fields;
    it->second.updateTime = now();
}

void CloudDocuments::setText(const QString &collection, const QString &id, const QString &field,
                             const QString &text) {
    Json fields = Json::object();
    if (auto c = _collections.find(collection); c != _collections.end())
        if (auto d = c->second.find(id); d != c->second.end()) fields = d->second.fields;
    fields[field.toStdString()] = Json{{"stringValue", text.toStdString()}};
    setDocument(collection, id, fields);
}

void CloudDocuments::removeDocument(const QString &collection, const QString &id) {
    if (auto it = _collections.find(collection); it != _collections.end()) it->second.erase(id);
}

Json CloudDocuments::_documentJson(const QString &collection, const QString &id,
                                   const Document &document) const {
    return Json{{"name", QStringLiteral("projects/%1/databases/(default)/documents/%2/%3")
                             .arg(_project, collection, id)
                             .toStdString()},
                {"fields", document.fields},
                {"createTime", document.createTime.toStdString()},
                {"updateTime", document.updateTime.toStdString()}};
}

} // namespace standin
