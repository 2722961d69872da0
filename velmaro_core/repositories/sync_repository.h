#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace velmaro {

// The two triggers of the local backend's own sync with the hosted backend.
class SyncRepository {
public:
    // Hands the backend the hosted project's address and public key.
    static QCoro::Task<void> init();
    static QCoro::Task<void> sync(QString email, QString gymId, QString password);
};

} // namespace velmaro
