#pragma once

#include "velmaro_core/util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmaro {

// Lists exported as CSV files (velmaro_core/util/csv.h) into a folder the
// user chose.
class CsvUtils {
public:
    // Where an export goes: the system's folder dialog in the program.
    class FolderPicker {
    public:
        virtual ~FolderPicker() = default;
        // None when the user cancels.
        virtual std::optional<QString> pickFolder() = 0;
    };

    // Writes "<folder>/<name>.csv" through an atomic replace and returns its
    // path (csv::writeFile).
    static QString exportToCsv(const QList<Json> &rows, const QString &name, const QString &folder);
    // The same with the file's bytes already written (csv::fromRecords).
    static QString exportToCsv(const QByteArray &content, const QString &name,
                               const QString &folder);

    // Asks the installed picker (the system's folder dialog unless replaced).
    static std::optional<QString> pickFolder();
    // Replaces the picker (tests); null puts the system's dialog back.
    static void setFolderPicker(std::unique_ptr<FolderPicker> picker);
};

} // namespace velmaro
