#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

#include <algorithm>

namespace standin {

using namespace velmaro;
using namespace routes;

HttpResponse LocalBackend::_salesRoute(const HttpRequest &r, const QStringList &s) {
    auto stored = [&](Sale sale) {
        for (SaleInstallment &i : sale.installments)
            if (!i.id) i.id = _nextInstallmentId++;
        return sale;
    };
    if (r.method == "GET" && s.size() == 1) {
        const auto q = param(r, "q");
        const auto completed = intParam(r, "completed");
        const auto userId = intParam(r, "userId");
        const Span span = spanOf(dateParam(r, "startDate"), dateParam(r, "endDate"));
        std::vector<const Sale *> found;
        for (const auto &[id, sale] : sales.rows) {
            if (completed && sale.completed != *completed) continue;
            if (userId && sale.userId != *userId) continue;
            if (!span.contains(sale.date)) continue;
            if (q && !q->trimmed().isEmpty()) {
                const QString needle = q->trimmed();
                const User *u = users.find(sale.userId);
                bool hit = (u && (fullName(*u).contains(needle, Qt::CaseInsensitive) ||
                                  containsText(u->surname, needle))) ||
                           containsText(sale.note, needle);
                for (const Product &p : sale.products)
                    hit = hit || p.name.contains(needle, Qt::CaseInsensitive);
                if (!hit) continue;
            }
            found.push_back(&sale);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Sale *a, const Sale *b) { return b->date.isBefore(a->date); });
        Json out = Json::array();
        for (const Sale *sale : found)
            out.push_back(sale->toJson());
        return ok(std::move(out));
    }
    if (r.method == "POST" && s.size() == 1) {
        Sale sale = Sale::fromJson(objectBody(r));
        if (!users.find(sale.userId)) fail(QStringLiteral("Utente non trovato"), 404);
        return ok(sales.insert(stored(sale)).toJson());
    }
    if (r.method == "PUT" && s.size() == 2) {
        const int id = idSegment(s[1]);
        if (!sales.find(id)) fail(QStringLiteral("Vendita non trovata"), 404);
        Sale sale = Sale::fromJson(objectBody(r));
        sale.id = id;
        return ok((sales.rows[id] = stored(sale)).toJson());
    }
    if (r.method == "DELETE" && s.size() == 2) {
        if (!sales.rows.erase(idSegment(s[1]))) fail(QStringLiteral("Vendita non trovata"), 404);
        return ok();
    }
    notFound(r);
}

} // namespace standin
