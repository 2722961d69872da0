#include "velmaro_core/repositories/file_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/util/json_reader.h"

#include <array>
#include <cstring>

namespace velmaro {

namespace {

// The bytes of a list answer read the ordinary way.
QByteArray bytesFromJson(const Json &result) {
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
    return bytes;
}

// The same straight from the answer's text: a photo is millions of numbers.
// Anything else is read the ordinary way, which names the fault.
QByteArray bytesFromAnswer(RawAnswer answer) {
    QByteArray bytes;
    bool fine = LocalHttpClient::isJsonType(answer.contentType);
    try {
        fine = fine &&
               json::readItems(
                   answer.bytes, json::Shape::envelope,
                   [&](std::size_t n) { bytes.reserve(qsizetype(n)); },
                   [&](const json::View &b) {
                       if (!(b.kind() == json::Kind::unsignedInteger && b.unsignedInteger() <= 255))
                           throw JsonError(QString());
                       bytes.append(char(b.unsignedInteger()));
                   });
    } catch (const JsonError &) {
        fine = false;
    }
    if (fine) return bytes;
    return bytesFromJson(ApiService::successStep(answer.decoded()));
}

// The upload's JSON text as the writer would give it, {"bytes": [...],
// "extension", "fileName", "userId"}, with the numbers written directly.
QByteArray uploadText(const QByteArray &bytes, DocumentType type, const QString &extension,
                      int userId) {
    static const auto numbers = [] {
        std::array<std::array<char, 4>, 256> out{}; // the digits, then their count
        for (int i = 0; i < 256; ++i) {
            const std::string d = std::to_string(i);
            std::memcpy(out[size_t(i)].data(), d.data(), d.size());
            out[size_t(i)][3] = char(d.size());
        }
        return out;
    }();
    const std::string tail = "],\"extension\":" + Json(extension.toStdString()).dump() +
                             ",\"fileName\":" + Json(enumName(type).toStdString()).dump() +
                             ",\"userId\":" + Json(userId).dump() + "}";
    QByteArray out;
    out.resize(10 + bytes.size() * 4 + qsizetype(tail.size()));
    char *p = out.data();
    std::memcpy(p, "{\"bytes\":[", 10);
    p += 10;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) *p++ = ',';
        const auto &n = numbers[quint8(bytes[i])];
        std::memcpy(p, n.data(), 3);
        p += n[3];
    }
    std::memcpy(p, tail.data(), tail.size());
    p += tail.size();
    out.truncate(p - out.constData());
    return out;
}

} // namespace

QCoro::Task<QByteArray> FileRepository::get(QString path) {
    co_return bytesFromAnswer(co_await ApiService::instance().getRaw(
        QStringLiteral("/files?path=") + ApiService::queryValue(path)));
}

QCoro::Task<QString> FileRepository::upload(QByteArray bytes, DocumentType type, QString extension,
                                            int userId) {
    QByteArray text = uploadText(bytes, type, extension, userId);
    bytes.clear(); // the text holds them now
    const Json result =
        co_await ApiService::instance().postText(QStringLiteral("/files"), std::move(text));
    co_return json::required<QString>(result, "filePath");
}

QCoro::Task<void> FileRepository::remove(QString path) {
    co_await ApiService::instance().del(QStringLiteral("/files?path=") +
                                        ApiService::queryValue(path));
}

} // namespace velmaro
