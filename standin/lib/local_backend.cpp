#include "standin/lib/local_backend.h"

#include "standin/lib/local_routes/route_support.h"

#include <QDir>
#include <QWebSocket>

#include <algorithm>

namespace standin {

using namespace velmaro;
using namespace routes;

namespace {

const QStringList streamPaths = {QStringLiteral("/stream/courses"),
                                 QStringLiteral("/stream/entries")};

} // namespace

LocalBackend::LocalBackend(QObject *parent) : QObject(parent), _clock(&Clock::system()) {
    _filesFolder = QDir::tempPath() + QStringLiteral("/standin-backend-files");
    _server.setHandler([this](const HttpRequest &r) { return handle(r); });
    _server.setWebSocketHandler([](const HttpRequest &r) { return streamPaths.contains(r.path); },
                                [this](QWebSocket *s) { _onSocket(s); });
}

LocalBackend::~LocalBackend() {
    // Deleted without telling the stream lists: a socket's goodbye would
    // change the list being walked, and could come after the lists are gone.
    for (QWebSocket *s : findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly)) {
        s->disconnect(this);
        delete s;
    }
}

void LocalBackend::setFilesFolder(const QString &folder) {
    _filesFolder = QDir::cleanPath(QDir(folder).absolutePath());
}

quint16 LocalBackend::start(const QString &certificatePath, const QString &keyPath, quint16 port) {
    _server.loadCertificate(certificatePath, keyPath);
    QDir().mkpath(_filesFolder);
    return _server.listen(port);
}

void LocalBackend::seed(const Json &data) {
    users = {};
    subscriptions = {};
    entries = {};
    courses = {};
    shifts = {};
    plans = {};
    products = {};
    sales = {};
    auto each = [&](const char *key, auto &&take) {
        const auto it = data.find(key);
        if (it == data.end() || it->is_null()) return;
        if (!it->is_array()) throw Exception(QStringLiteral("seed: %1 is not a list").arg(key));
        for (const auto &item : *it)
            take(item);
    };
    each("users", [&](const Json &j) { users.seed(User::fromJson(j)); });
    each("subscriptions", [&](const Json &j) { subscriptions.seed(Subscription::fromJson(j)); });
    each("entries", [&](const Json &j) { entries.seed(Entry::fromJson(j)); });
    each("courses", [&](const Json &j) {
        Course c = Course::fromJson(j);
        const auto nested = std::move(c.shifts);
        c.shifts = {};
        const int id = *courses.seed(c).id;
        for (Shift sh : nested) {
            sh.courseId = id;
            shifts.seed(sh);
        }
    });
    each("shifts", [&](const Json &j) { shifts.seed(Shift::fromJson(j)); });
    each("plans", [&](const Json &j) { plans.seed(Plan::fromJson(j)); });
    each("products", [&](const Json &j) { products.seed(Product::fromJson(j)); });
    _nextInstallmentId = 1;
    each("sales", [&](const Json &j) {
        const Sale &sale = sales.seed(Sale::fromJson(j));
        for (const SaleInstallment &i : sale.installments)
            if (i.id) _nextInstallmentId = std::max(_nextInstallmentId, *i.id + 1);
    });
    _coursesChanged();
}

Json LocalBackend::snapshot() const {
    Json out = Json::object();
    out["users"] = arrayOf(users.rows);
    out["subscriptions"] = arrayOf(subscriptions.rows);
    out["entries"] = arrayOf(entries.rows);
    out["courses"] = coursesJson();
    out["plans"] = arrayOf(plans.rows);
    out["products"] = arrayOf(products.rows);
    out["sales"] = arrayOf(sales.rows);
    return out;
}

const Subscription *LocalBackend::currentSubscription(int userId) const {
    const Subscription *best = nullptr;
    for (const auto &[id, s] : subscriptions.rows) {
        if (s.userId != userId) continue;
        if (!best || !s.expiration.isBefore(best->expiration)) best = &s;
    }
    return best;
}

std::unordered_map<int, const Subscription *> LocalBackend::currentSubscriptions() const {
    std::unordered_map<int, const Subscription *> out;
    for (const auto &[id, s] : subscriptions.rows) {
        const Subscription *&best = out[s.userId];
        if (!best || !s.expiration.isBefore(best->expiration)) best = &s;
    }
    return out;
}

Json LocalBackend::courseJson(const Course &course) const {
    Course c = course;
    for (const auto &[sid, sh] : shifts.rows)
        if (sh.courseId == *course.id) c.shifts.push_back(sh);
    std::sort(c.shifts.begin(), c.shifts.end(), [](const Shift &a, const Shift &b) {
        return std::pair(a.dayOfWeek, a.start.hour() * 60 + a.start.minute()) <
               std::pair(b.dayOfWeek, b.start.hour() * 60 + b.start.minute());
    });
    return c.toJson();
}

Json LocalBackend::coursesJson() const {
    Json out = Json::array();
    for (const auto &[id, course] : courses.rows)
        out.push_back(courseJson(course));
    return out;
}

HttpResponse LocalBackend::handle(const HttpRequest &request) {
    if (auto it = _failures.find({request.method, request.path});
        it != _failures.end() && it->second.second > 0) {
        --it->second.second;
        return refuse(QStringLiteral("Errore interno del servizio"), it->second.first);
    }
    // Segments of the encoded path, each decoded on its own, so that an
    // encoded "/" inside an e-mail stays inside its segment.
    const QByteArray encodedPath = request.target.split('?').first();
    QStringList segments;
    for (const QByteArray &part : encodedPath.split('/').mid(1))
        segments << QUrl::fromPercentEncoding(part);
    try {
        return _route(request, segments);
    } catch (const Refusal &r) {
        return refuse(r.reason, r.status);
    } catch (const Exception &e) {
        return refuse(e.message(), 400);
    } catch (const std::exception &e) {
        return refuse(QString::fromUtf8(e.what()), 500);
    }
}

HttpResponse LocalBackend::_route(const HttpRequest &r, const QStringList &s) {
    const QString head = s.value(0);
    if (head == u"users") return _usersRoute(r, s);
    if (head == u"subscriptions") return _subscriptionsRoute(r, s);
    if (head == u"entries") return _entriesRoute(r, s);
    if (head == u"sales") return _salesRoute(r, s);
    if (head == u"courses") return _coursesRoute(r, s);
    if (head == u"shifts") return _shiftsRoute(r, s);
    if (head == u"Plans") return _plansRoute(r, s);
    if (head == u"products") return _productsRoute(r, s);
    if (head == u"files") return _filesRoute(r, s);
    if (head == u"sync") return _syncRoute(r, s);
    if (head == u"gate") return _gateRoute(r, s);
    notFound(r);
}

} // namespace standin
