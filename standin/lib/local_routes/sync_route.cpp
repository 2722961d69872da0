#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_syncRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "POST" && s.size() == 2 && s[1] == u"init") {
        const Json body = objectBody(r);
        _sync.supabaseUrl = json::required<QString>(body, "supabaseUrl");
        _sync.supabaseAnonKey = json::required<QString>(body, "supabaseAnonKey");
        ++_sync.initCalls;
        return ok();
    }
    if (r.method == "POST" && s.size() == 1) {
        const Json body = objectBody(r);
        _sync.gymId = json::required<QString>(body, "gymId");
        _sync.email = json::required<QString>(body, "email");
        _sync.password = json::required<QString>(body, "password");
        ++_sync.syncCalls;
        return ok();
    }
    notFound(r);
}

} // namespace standin
