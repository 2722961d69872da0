#pragma once

#include "velmaro_core/util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmaro {

// Lists exported as CSV files into a folder the user chose.
//
// The header is the first row's keys in their order; each row follows with
// its value for every header key as a quoted field (quotes doubled), a key the
// row lacks as "null". A text in ISO-8601 date form is written
// "dd-MM-yyyy HH:mm" as it stands; other values as their text form (records
// and maps as "{key: value, ...}"). Lines end with "\n"; UTF-8 without BOM.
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
    // path. The folder must exist. The name is cleaned of path separators,
    // "..", ":" and control characters first. Throws with the failure's text
    // (no rows, a folder that is missing or cannot be written).
    static QString exportToCsv(const QList<Json> &rows, const QString &name, const QString &folder);

    // The file's bytes; throws when there are no rows to take a header from.
    static QByteArray jsonToCsv(const QList<Json> &rows);
    // The name as it goes into the file name.
    static QString safeFileName(const QString &name);

    // Asks the installed picker (the system's folder dialog unless replaced).
    static std::optional<QString> pickFolder();
    // Replaces the picker (tests); null puts the system's dialog back.
    static void setFolderPicker(std::unique_ptr<FolderPicker> picker);
};

} // namespace velmaro
