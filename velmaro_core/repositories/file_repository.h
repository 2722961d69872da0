#pragma once

#include "velmaro_core/enums/document_type.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmaro {

// Members' files (photo and scanned documents), kept by the local backend.
class FileRepository {
public:
    // The file's bytes; the backend sends them as a JSON array of 0..255.
    static QCoro::Task<QByteArray> get(QString path);
    // Stores the file and gives the stored path to write into the member.
    static QCoro::Task<QString> upload(QByteArray bytes, DocumentType type, QString extension,
                                       int userId);
    static QCoro::Task<void> remove(QString path);
};

} // namespace velmaro
