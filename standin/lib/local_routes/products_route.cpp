#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_productsRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) return ok(arrayOf(products.rows));
    if (r.method == "POST" && s.size() == 1) {
        Json out = Json::array();
        for (const Json &item : arrayBody(r))
            out.push_back(products.insert(Product::fromJson(item)).toJson());
        return ok(std::move(out));
    }
    if (r.method == "PUT" && s.size() == 2 && s[1].isEmpty()) {
        const Product p = Product::fromJson(objectBody(r));
        if (!p.id || !products.find(*p.id)) fail(QStringLiteral("Prodotto non trovato"), 404);
        return ok((products.rows[*p.id] = p).toJson());
    }
    if (r.method == "DELETE" && s.size() == 2) {
        if (!products.rows.erase(idSegment(s[1])))
            fail(QStringLiteral("Prodotto non trovato"), 404);
        return ok();
    }
    notFound(r);
}

} // namespace standin
