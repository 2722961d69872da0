#include "standin/lib/hosted_backend.h"
#include "standin/lib/hosted_routes/route_support.h"

// Table queries: select, insert, update and delete, each write told to the realtime channel.
namespace standin {

using namespace hosted_routes;

HostedBackend::Answer HostedBackend::_handleTable(const HostedRecordedRequest &r,
                                                  const QString &table) {
    Answer a;
    const auto request = HostedTableRequest::fromQuery(decodeQuery(r.query));
    const bool single = r.header("Accept").contains("application/vnd.pgrst.object+json");
    const bool representation = r.header("Prefer").contains("return=representation");

    Json rows = Json::array();
    if (r.method == "GET") {
        rows = _tables.select(table, request);
    } else if (r.method == "POST") {
        if (!_tables.has(table))
            throw tableFailure(404, "42P01",
                               QStringLiteral("relation \"public.%1\" does not exist").arg(table));
        for (const Json &row : _tables.insert(table, velmaro::json::parse(r.body))) {
            notifyChange(table, QStringLiteral("INSERT"), row, Json::object());
            rows.push_back(row);
        }
        a.status = 201;
    } else if (r.method == "PATCH") {
        for (const auto &[old, updated] :
             _tables.update(table, request, velmaro::json::parse(r.body))) {
            notifyChange(table, QStringLiteral("UPDATE"), updated, old);
            rows.push_back(updated);
        }
    } else if (r.method == "DELETE") {
        for (const Json &old : _tables.remove(table, request)) {
            notifyChange(table, QStringLiteral("DELETE"), Json::object(), old);
            rows.push_back(old);
        }
    } else {
        throw tableFailure(405, "PGRST101", "Method not allowed");
    }

    if (r.method != "GET" && !representation) {
        a.status = r.method == "POST" ? 201 : 204;
        return a;
    }
    if (r.method != "GET") {
        // The written rows, projected by the select of the request.
        HostedTableRequest all;
        all.select = request.select;
        HostedTables view([this] { return _now(); });
        view.seed(Json{{"out", rows}}, Json::object());
        rows = view.select(QStringLiteral("out"), all);
    }
    if (single) {
        if (rows.size() != 1)
            throw tableFailure(406, "PGRST116",
                               "JSON object requested, multiple (or no) rows returned",
                               QStringLiteral("The result contains %1 rows").arg(rows.size()));
        a.body = dumpJson(rows[0]);
        return a;
    }
    a.body = dumpJson(rows);
    return a;
}

} // namespace standin
