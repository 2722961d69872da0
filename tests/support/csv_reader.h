#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The rows of a CSV file as Python's csv module reads them, the way a
// spreadsheet import would; a failure to read is reported to gtest.
QList<QStringList> readCsvWithPython(const QString &path);

} // namespace testsupport
