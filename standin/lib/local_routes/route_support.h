#pragma once

#include "standin/lib/https_server.h"

#include "velmaro_core/models/user.h"
#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/json.h"

#include <QString>

#include <map>
#include <optional>

// What every route of the local backend stand-in reads and answers with.
namespace standin::routes {

// Thrown by a route to answer with the backend's refusal envelope.
struct Refusal {
    QString reason;
    int status;
};

HttpResponse ok(velmaro::Json body);
HttpResponse ok();
HttpResponse refuse(const QString &reason, int status);
[[noreturn]] void fail(const QString &reason, int status = 400);
[[noreturn]] void notFound(const HttpRequest &r);

velmaro::Json bodyOf(const HttpRequest &r);
velmaro::Json arrayBody(const HttpRequest &r);
velmaro::Json objectBody(const HttpRequest &r);

// A query value; absent or the text null give none.
std::optional<QString> param(const HttpRequest &r, const char *key);
std::optional<int> intParam(const HttpRequest &r, const char *key);
std::optional<velmaro::DateTime> dateParam(const HttpRequest &r, const char *key);
bool flagParam(const HttpRequest &r, const char *key);
int idSegment(const QString &segment);

// [from, to) of a date filter. A start alone, or with an end on the same day,
// means that whole day (the entries log opens on now to now: today); an end at
// local midnight counts its whole day (what a date-range picker gives).
struct Span {
    std::optional<velmaro::DateTime> from, to;
    bool contains(const velmaro::DateTime &d) const {
        return (!from || !d.isBefore(*from)) && (!to || d.isBefore(*to));
    }
};
Span spanOf(const std::optional<velmaro::DateTime> &start,
            const std::optional<velmaro::DateTime> &end);

bool filled(const std::optional<QString> &s);
bool set(const std::optional<int> &flag);
bool containsText(const std::optional<QString> &field, const QString &needle);
// Name and surname, as the member searches match them.
QString fullName(const velmaro::User &u);

template <typename T> velmaro::Json arrayOf(const std::map<int, T> &rows) {
    velmaro::Json out = velmaro::Json::array();
    for (const auto &[id, row] : rows)
        out.push_back(row.toJson());
    return out;
}

} // namespace standin::routes
