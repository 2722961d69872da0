#pragma once

#include "velmaro_core/models/backup_shift.h"
#include "velmaro_core/util/errors.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace velmaro {

// A refusal of the backup service: the decoded answer itself, whose text form
// ("{responseType: error, body: ...}") is what the screens show.
class BackupRefusal : public Exception {
public:
    explicit BackupRefusal(Json answer)
        : Exception(json::shortTextForm(answer, 500)), _answer(std::move(answer)) {}
    const Json &answer() const { return _answer; }
    QString text() const override { return message(); }

private:
    Json _answer;
};

// Backups on demand and the weekly schedule of the backup service.
class BackupRepository {
public:
    static QCoro::Task<bool> backup();
    static QCoro::Task<QList<BackupShift>> list();
    // Each gives back the shift it was given.
    static QCoro::Task<BackupShift> schedule(BackupShift shift);
    static QCoro::Task<BackupShift> update(BackupShift shift);
    static QCoro::Task<bool> remove(QString id);

    // Throws BackupRefusal unless the answer's "responseType" is "ok"; an
    // answer that is no JSON object fails as a malformed answer.
    static void checkEnvelope(const Json &answer);
};

} // namespace velmaro
