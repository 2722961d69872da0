#pragma once

#include "standin/lib/hosted_tables.h"
#include "velmaro_core/util/date_time.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What every route of the hosted backend stand-in reads and answers with.
namespace standin::hosted_routes {

// The query's pairs, percent-decoded, in their order.
QList<QPair<QString, QString>> decodeQuery(const QString &query);
QByteArray dumpJson(const Json &j);
// {"code", "error_code", "msg"} as the sign-in interface answers.
Json authError(int code, const char *errorCode, const QString &msg);
QString randomToken();
// The key's value as text; empty when absent or null.
QString text(const Json &j, const char *key);
// A timestamptz parameter reads a time without offset in the database's
// time zone, UTC, as the service's database does.
std::optional<velmaro::DateTime> readTimestamptz(const QString &value);
// A timestamptz as the service writes it back: 2030-01-07T17:00:00+00:00.
QString timestamptzText(const velmaro::DateTime &value);

} // namespace standin::hosted_routes
