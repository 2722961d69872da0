#include "velmaro_core/repositories/backup_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/local/backup_api_service.h"
#include "velmaro_core/repositories/record_io.h"

namespace velmaro {

void BackupRepository::checkEnvelope(const Json &answer) {
    if (!answer.is_object()) json::failType("responseType", "Map", answer);
    const auto type = answer.find("responseType");
    if (type == answer.end() || !type->is_string() || type->get_ref<const std::string &>() != "ok")
        throw BackupRefusal(answer);
}

QCoro::Task<bool> BackupRepository::backup() {
    checkEnvelope(co_await BackupApiService::instance().send("POST", QStringLiteral("/backup")));
    co_return true;
}

QCoro::Task<QList<BackupShift>> BackupRepository::list() {
    const Json answer =
        co_await BackupApiService::instance().send("GET", QStringLiteral("/backup"));
    checkEnvelope(answer);
    const auto body = answer.find("body");
    co_return records::listFrom<BackupShift>(body == answer.end() ? Json(nullptr) : *body);
}

QCoro::Task<BackupShift> BackupRepository::schedule(BackupShift shift) {
    checkEnvelope(co_await BackupApiService::instance().send(
        "POST", QStringLiteral("/backup/schedule"), shift.toJson()));
    co_return shift;
}

QCoro::Task<BackupShift> BackupRepository::update(BackupShift shift) {
    if (shift.id.isEmpty())
        throw Exception(QStringLiteral("Cannot update backup shift without ID"));
    checkEnvelope(co_await BackupApiService::instance().send(
        "PUT", QStringLiteral("/backup/") + ApiService::pathSegment(shift.id), shift.toJson()));
    co_return shift;
}

QCoro::Task<bool> BackupRepository::remove(QString id) {
    checkEnvelope(co_await BackupApiService::instance().send(
        "DELETE", QStringLiteral("/backup/") + ApiService::pathSegment(id)));
    co_return true;
}

} // namespace velmaro
