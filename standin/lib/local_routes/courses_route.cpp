#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_coursesRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) return ok(coursesJson());
    if (r.method == "POST" && s.size() == 1) {
        std::vector<int> added;
        for (const Json &item : arrayBody(r)) {
            Course c = Course::fromJson(item);
            const auto nested = std::move(c.shifts);
            c.shifts = {};
            added.push_back(*courses.insert(c).id);
            for (Shift sh : nested) {
                sh.courseId = added.back();
                shifts.insert(sh);
            }
        }
        _coursesChanged();
        Json out = Json::array();
        for (int id : added)
            out.push_back(courseJson(*courses.find(id)));
        return ok(std::move(out));
    }
    // Courses are updated on the collection path with its trailing "/".
    if (r.method == "PUT" && s.size() == 2 && s[1].isEmpty()) {
        const Json body = objectBody(r);
        Course c = Course::fromJson(body);
        if (!c.id || !courses.find(*c.id)) fail(QStringLiteral("Corso non trovato"), 404);
        c.shifts = {}; // shifts change through /shifts
        courses.rows[*c.id] = c;
        _coursesChanged();
        return ok(courseJson(c));
    }
    if (r.method == "DELETE" && s.size() == 2) {
        const int id = idSegment(s[1]);
        if (!courses.rows.erase(id)) fail(QStringLiteral("Corso non trovato"), 404);
        std::erase_if(shifts.rows, [id](const auto &kv) { return kv.second.courseId == id; });
        std::erase_if(plans.rows, [id](const auto &kv) { return kv.second.courseId == id; });
        _coursesChanged();
        return ok();
    }
    notFound(r);
}

} // namespace standin
