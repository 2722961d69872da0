#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_plansRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) {
        const auto courseId = intParam(r, "courseId");
        Json out = Json::array();
        for (const auto &[id, p] : plans.rows)
            if (!courseId || p.courseId == *courseId) out.push_back(p.toJson());
        return ok(std::move(out));
    }
    if (r.method == "GET" && s.size() == 2 && !s[1].isEmpty()) {
        const Plan *p = plans.find(idSegment(s[1]));
        return ok(p ? p->toJson() : Json(nullptr));
    }
    if (r.method == "POST" && s.size() == 1) {
        const Plan p = Plan::fromJson(objectBody(r));
        if (!courses.find(p.courseId)) fail(QStringLiteral("Corso non trovato"), 404);
        return ok(plans.insert(p).toJson());
    }
    if (r.method == "PUT" && s.size() == 2 && s[1].isEmpty()) {
        const Plan p = Plan::fromJson(objectBody(r));
        if (!p.id || !plans.find(*p.id)) fail(QStringLiteral("Pacchetto non trovato"), 404);
        return ok((plans.rows[*p.id] = p).toJson());
    }
    if (r.method == "DELETE" && s.size() == 2) {
        if (!plans.rows.erase(idSegment(s[1]))) fail(QStringLiteral("Pacchetto non trovato"), 404);
        return ok();
    }
    notFound(r);
}

} // namespace standin
