#pragma once

#include "velmaro_core/util/json.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace standin {

class HttpsServer;

// The cloud document database's REST interface on 127.0.0.1 (plain HTTP) for
// one project's default database: documents in memory by collection, listed
// in the order of their ids, read and changed as the real service answers
// (GET of a collection or a document, PATCH of a document's fields).
// Fields are in the service's typed form: {"version": {"stringValue": "1.2.0"}}.
class CloudDocuments : public QObject {
    Q_OBJECT
public:
    explicit CloudDocuments(QString project, QObject *parent = nullptr);
    ~CloudDocuments() override;

    // 0 picks a free port. Returns the port, or 0 when it could not listen.
    quint16 listen(quint16 port = 0);
    QString url() const; // http://127.0.0.1:port
    const QString &project() const { return _project; }

    // Creates the document or replaces its fields.
    void setDocument(const QString &collection, const QString &id, const velmaro::Json &fields);
    void setText(const QString &collection, const QString &id, const QString &field,
                 const QString &text);
    void removeDocument(const QString &collection, const QString &id);

    // Answers every request with this status (and the service's error body)
    // until set back to 0, as a failing service would.
    void failWith(int status) { _failStatus = status; }
    int requestCount() const { return _requests; }

private:
    struct Document {
        velmaro::Json fields;
        QString createTime;
        QString updateTime;
    };
    velmaro::Json _documentJson(const QString &collection, const QString &id,
                                const Document &document) const;

    std::unique_ptr<HttpsServer> _server;
    QString _project;
    std::map<QString, std::map<QString, Document>> _collections;
    int _failStatus = 0;
    int _requests = 0;
};

} // namespace standin
