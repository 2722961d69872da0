#include "velmaro_core/repositories/file_repository.h"

#include "velmaro_core/local/api_service.h"

namespace velmaro {

QCoro::Task<QByteArray> FileRepository::get(QString path) {
    const Json result = co_await ApiService::instance().get(QStringLiteral("/files?path=") +
                                                            ApiService::queryValue(path));
    if (!result.is_array())
        throw JsonError(QStringLiteral("Expected a list of bytes, found %1")
                            .arg(QString::fromLatin1(json::typeName(result))));
    QByteArray bytes;
    bytes.reserve(qsizetype(result.size()));
    for (const auto &b : result) {
        if (!b.is_number_integer() || b.get<qint64>() < 0 || b.get<qint64>() > 255)
            throw JsonError(QStringLiteral("Not a byte: ") + json::shortDump(b, 40));
        bytes.append(char(b.get<int>()));
    }
    co_return bytes;
}

QCoro::Task<QString> FileRepository::upload(QByteArray bytes, DocumentType type, QString extension,
                                            int userId) {
    Json list = Json::array();
    list.get_ref<Json::array_t &>().reserve(size_t(bytes.size()));
    for (char c : bytes)
        list.push_back(int(static_cast<unsigned char>(c)));
    Json body = Json::object();
    body["bytes"] = std::move(list);
    body["extension"] = extension.toStdString();
    body["fileName"] = enumName(type).toStdString();
    body["userId"] = userId;
    const Json result = co_await ApiService::instance().post(QStringLiteral("/files"), body);
    co_return json::required<QString>(result, "filePath");
}

QCoro::Task<void> FileRepository::remove(QString path) {
    co_await ApiService::instance().del(QStringLiteral("/files?path=") +
                                        ApiService::queryValue(path));
}

} // namespace velmaro
