#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_shiftsRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) {
        const auto courseId = intParam(r, "courseId");
        Json out = Json::array();
        for (const auto &[id, sh] : shifts.rows)
            if (!courseId || sh.courseId == *courseId) out.push_back(sh.toJson());
        return ok(std::move(out));
    }
    if (r.method == "POST" && s.size() == 1) {
        Json out = Json::array();
        for (const Json &item : arrayBody(r)) {
            const Shift sh = Shift::fromJson(item);
            if (!courses.find(sh.courseId)) fail(QStringLiteral("Corso non trovato"), 404);
            out.push_back(shifts.insert(sh).toJson());
        }
        _coursesChanged();
        return ok(std::move(out));
    }
    if (r.method == "PUT" && s.size() == 1) {
        const Shift sh = Shift::fromJson(objectBody(r));
        if (!sh.id || !shifts.find(*sh.id)) fail(QStringLiteral("Turno non trovato"), 404);
        shifts.rows[*sh.id] = sh;
        _coursesChanged();
        return ok(sh.toJson());
    }
    if (r.method == "DELETE" && s.size() == 2) {
        if (!shifts.rows.erase(idSegment(s[1]))) fail(QStringLiteral("Turno non trovato"), 404);
        _coursesChanged();
        return ok();
    }
    notFound(r);
}

} // namespace standin
