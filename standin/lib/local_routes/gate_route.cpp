#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

namespace standin {

using namespace velmaro;
using namespace routes;

QList<Entry> LocalBackend::pushEntries(QList<Entry> list) {
    Json message = Json::array();
    for (Entry &e : list) {
        e = entries.insert(e);
        message.push_back(e.toJson());
    }
    sendToStreams(QStringLiteral("/stream/entries"), QString::fromStdString(message.dump()));
    return list;
}

HttpResponse LocalBackend::_gateRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method != "POST" || s.size() != 2 || s[1] != u"entries") notFound(r);
    Json body = bodyOf(r);
    if (body.is_object()) body = Json::array({body});
    if (!body.is_array()) fail(QStringLiteral("Atteso un accesso o un elenco di accessi"));
    QList<Entry> list;
    for (const Json &item : body)
        list << Entry::fromJson(item);
    Json out = Json::array();
    for (const Entry &e : pushEntries(list))
        out.push_back(e.toJson());
    return ok(std::move(out));
}

} // namespace standin
