#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

#include "velmaro_core/enums/document_type.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace standin {

using namespace velmaro;
using namespace routes;

std::optional<QString> LocalBackend::_resolveFile(const QString &storedPath) const {
    // Only files inside the files folder are served, whatever the path says.
    const QString root = QFileInfo(_filesFolder).canonicalFilePath();
    const QString path = QFileInfo(storedPath).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/')) return std::nullopt;
    return path;
}

HttpResponse LocalBackend::_filesRoute(const HttpRequest &r, const QStringList &s) {
    if (s.size() != 1) notFound(r);
    if (r.method == "GET" || r.method == "DELETE") {
        const auto stored = param(r, "path");
        if (!stored) fail(QStringLiteral("Percorso del file mancante"));
        const auto path = _resolveFile(*stored);
        if (!path) fail(QStringLiteral("File non trovato"), 404);
        if (r.method == "DELETE") {
            QFile::remove(*path);
            return ok();
        }
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("File non leggibile"), 500);
        const QByteArray bytes = file.readAll();
        Json out = Json::array();
        out.get_ref<Json::array_t &>().reserve(size_t(bytes.size()));
        for (char c : bytes)
            out.push_back(int(static_cast<unsigned char>(c)));
        return ok(std::move(out));
    }
    if (r.method == "POST") {
        const Json body = objectBody(r);
        const auto bytes = json::required<std::vector<int>>(body, "bytes");
        QString extension = json::required<QString>(body, "extension");
        const QString kind = json::required<QString>(body, "fileName");
        const int userId = json::required<int>(body, "userId");
        if (!enumFromName<DocumentType>(kind)) fail(QStringLiteral("Tipo di documento non valido"));
        if (!extension.startsWith(u'.')) extension.prepend(u'.');
        static const QRegularExpression safeExtension(QStringLiteral("^\\.[A-Za-z0-9]{1,10}$"));
        if (!safeExtension.match(extension).hasMatch())
            fail(QStringLiteral("Estensione non valida"));
        if (!users.find(userId)) fail(QStringLiteral("Utente non trovato"), 404);
        QByteArray data;
        data.reserve(qsizetype(bytes.size()));
        for (int b : bytes) {
            if (b < 0 || b > 255) fail(QStringLiteral("Byte non valido"));
            data.append(char(b));
        }
        QDir folder(_filesFolder + u'/' + QString::number(userId));
        folder.mkpath(QStringLiteral("."));
        // A new file of a kind replaces the member's earlier one.
        for (const QString &old : folder.entryList({kind + QStringLiteral(".*")}, QDir::Files))
            folder.remove(old);
        const QString path = folder.filePath(kind + extension);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            fail(QStringLiteral("File non scritto"), 500);
        Json out = Json::object();
        out["filePath"] = path.toStdString();
        return ok(std::move(out));
    }
    notFound(r);
}

} // namespace standin
