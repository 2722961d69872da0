#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

#include <algorithm>

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_entriesRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method != "GET" || s.size() != 1) notFound(r);
    const Span span = spanOf(dateParam(r, "startDate"), dateParam(r, "endDate"));
    const auto userId = intParam(r, "userId");
    const auto limit = intParam(r, "limit");
    std::vector<const Entry *> found;
    for (const auto &[id, e] : entries.rows)
        if ((!userId || e.userId == *userId) && span.contains(e.date)) found.push_back(&e);
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry *a, const Entry *b) { return b->date.isBefore(a->date); });
    Json out = Json::array();
    for (const Entry *e : found) {
        if (limit && int(out.size()) >= *limit) break;
        out.push_back(e->toJson());
    }
    return ok(std::move(out));
}

} // namespace standin
