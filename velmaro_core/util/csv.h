#pragma once

#include "velmaro_core/util/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Lists written as CSV files.
//
// The header is the first row's keys in their order; each row follows with
// its value for every header key as a quoted field (quotes doubled), a key the
// row lacks as "null". A text in ISO-8601 date form is written
// "dd-MM-yyyy HH:mm" as it stands; other values as their text form (records
// and maps as "{key: value, ...}"). Lines end with "\n"; UTF-8 without BOM.
namespace velmaro::csv {

// The file's bytes; throws when there are no rows to take a header from.
QByteArray fromRows(const QList<Json> &rows);

// The name as it goes into a file name: path separators, ":" and control
// characters become "_", and ".." shrinks to ".".
QString safeFileName(const QString &name);

// Writes "<folder>/<name>.csv" through an atomic replace and returns its
// path. The folder must exist. The name is cleaned first (safeFileName).
// Throws with the failure's text (no rows, a folder that is missing or
// cannot be written).
QString writeFile(const QList<Json> &rows, const QString &name, const QString &folder);

} // namespace velmaro::csv
