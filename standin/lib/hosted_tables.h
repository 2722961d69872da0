#pragma once

#include "velmaro_core/util/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

using velmaro::Json;

// An error answer of the stand-in hosted backend, in the service's own shape.
struct HostedFailure : std::runtime_error {
    HostedFailure(int code, Json answer)
        : std::runtime_error(answer.dump()), status(code), body(std::move(answer)) {}
    int status;
    Json body;
};
// {"code", "details", "hint", "message"} as the tables interface answers.
HostedFailure tableFailure(int status, const QString &code, const QString &message,
                           const QString &details = {});

// One filter of a table request: column, operator (eq, ilike, in) and operand.
struct HostedFilter {
    QString column;
    QString op;
    QString operand;

    bool matches(const Json &row) const;
    // "gymId=eq.7" (the realtime form); an empty text matches every row.
    static HostedFilter parseRealtime(const QString &text);
};

// A decoded table request: what to select, which rows, in which order.
struct HostedTableRequest {
    QString select = QStringLiteral("*");
    std::vector<HostedFilter> filters;
    QString order;
    int limit = -1;
    int offset = 0;

    // From the decoded query pairs; an unknown operator fails with 400.
    static HostedTableRequest fromQuery(const QList<QPair<QString, QString>> &pairs);
    bool matches(const Json &row) const;
};

// The tables in memory. Rows are JSON objects; "id" is assigned on insert
// when missing, and a table's defaults fill missing columns ("now" is the
// time of the write). Embedded resources follow the naming of the
// project's foreign keys: embedding "shifts" in a row reads its "shiftId".
class HostedTables {
public:
    using Now = std::function<QString()>;

    explicit HostedTables(Now now) : _now(std::move(now)) {}

    // {"table": [rows...]}; "defaults": {"table": {"column": value}}.
    void seed(const Json &tables, const Json &defaults);
    Json &rows(const QString &table);
    bool has(const QString &table) const { return _tables.count(table.toStdString()) > 0; }

    Json select(const QString &table, const HostedTableRequest &request) const;
    // The stored rows.
    std::vector<Json> insert(const QString &table, const Json &rowOrRows);
    // Pairs of old and new row.
    std::vector<std::pair<Json, Json>>
    update(const QString &table, const HostedTableRequest &request, const Json &values);
    std::vector<Json> remove(const QString &table, const HostedTableRequest &request);

private:
    Json _project(const Json &row, const QString &select) const;

    Now _now;
    std::map<std::string, Json> _tables;
    std::map<std::string, Json> _defaults;
    std::map<std::string, qint64> _nextId;
};

// The text a filter compares: texts as they are, numbers and booleans as written.
QString cellText(const Json &value);

} // namespace standin
