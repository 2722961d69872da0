#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_subscriptionsRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) {
        const Subscription *found = nullptr;
        if (const auto id = intParam(r, "id")) {
            found = subscriptions.find(*id);
        } else if (const auto badge = param(r, "badgeCode")) {
            for (const auto &[key, sub] : subscriptions.rows)
                if (sub.badgeCode == badge &&
                    (!found || !sub.expiration.isBefore(found->expiration)))
                    found = &sub;
        } else if (const auto userId = intParam(r, "userId")) {
            found = currentSubscription(*userId);
        }
        if (!found) fail(QStringLiteral("Nessun abbonamento trovato"), 404);
        return ok(found->toJson());
    }
    if (r.method == "GET" && s.size() == 2 && s[1] == u"all")
        return ok(arrayOf(subscriptions.rows));
    if (r.method == "POST" && s.size() == 1) {
        Json out = Json::array();
        for (const Json &item : arrayBody(r)) {
            Subscription sub = Subscription::fromJson(item);
            if (!sub.creation) sub.creation = _now();
            out.push_back(subscriptions.insert(sub).toJson());
        }
        return ok(std::move(out));
    }
    if (r.method == "PUT" && s.size() == 1) {
        const Subscription sub = Subscription::fromJson(objectBody(r));
        if (!sub.id || !subscriptions.find(*sub.id))
            fail(QStringLiteral("Abbonamento non trovato"), 404);
        return ok((subscriptions.rows[*sub.id] = sub).toJson());
    }
    notFound(r);
}

} // namespace standin
