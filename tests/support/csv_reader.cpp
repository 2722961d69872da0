#include "tests/support/csv_reader.h"

#include "tests/support/python_server.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace testsupport {

QList<QStringList> readCsvWithPython(const QString &path) {
    QProcess python;
    python.start(debianPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> rows;
    for (const auto &row : nlohmann::json::parse(python.readAllStandardOutput().toStdString())) {
        QStringList fields;
        for (const auto &field : row)
            fields << QString::fromStdString(field.get<std::string>());
        rows << fields;
    }
    return rows;
}

} // namespace testsupport
