#include "standin/lib/local_backend.h"

#include "velmaro_core/enums/document_type.h"
#include "velmaro_core/services/validator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWebSocket>

#include <algorithm>

namespace standin {

using namespace velmaro;

namespace {

struct Refusal {
    QString reason;
    int status;
};

HttpResponse ok(Json body) { return HttpResponse::json(okEnvelope(std::move(body))); }
HttpResponse ok() { return ok(Json(nullptr)); }
HttpResponse refuse(const QString &reason, int status) {
    return HttpResponse::json(refusalEnvelope(reason), status);
}
[[noreturn]] void fail(const QString &reason, int status = 400) { throw Refusal{reason, status}; }

Json bodyOf(const HttpRequest &r) {
    Json body = Json::parse(r.body.constData(), r.body.constData() + r.body.size(), nullptr, false);
    if (body.is_discarded()) fail(QStringLiteral("Corpo della richiesta non valido"));
    return body;
}

Json arrayBody(const HttpRequest &r) {
    Json body = bodyOf(r);
    if (!body.is_array()) fail(QStringLiteral("Atteso un elenco"));
    return body;
}

Json objectBody(const HttpRequest &r) {
    Json body = bodyOf(r);
    if (!body.is_object()) fail(QStringLiteral("Atteso un oggetto"));
    return body;
}

// A query value; absent or the text null give none.
std::optional<QString> param(const HttpRequest &r, const char *key) {
    const QString k = QString::fromLatin1(key);
    if (!r.query.hasQueryItem(k)) return std::nullopt;
    const QString v = r.query.queryItemValue(k, QUrl::FullyDecoded);
    if (v == u"null") return std::nullopt;
    return v;
}

std::optional<int> intParam(const HttpRequest &r, const char *key) {
    const auto v = param(r, key);
    if (!v) return std::nullopt;
    bool good = false;
    const int n = v->toInt(&good);
    if (!good) fail(QStringLiteral("Parametro %1 non valido").arg(QString::fromLatin1(key)));
    return n;
}

std::optional<DateTime> dateParam(const HttpRequest &r, const char *key) {
    const auto v = param(r, key);
    if (!v) return std::nullopt;
    const auto d = DateTime::tryParse(*v);
    if (!d) fail(QStringLiteral("Data %1 non valida").arg(QString::fromLatin1(key)));
    return d;
}

bool flagParam(const HttpRequest &r, const char *key) { return param(r, key) == u"true"; }

int idSegment(const QString &segment) {
    bool good = false;
    const int id = segment.toInt(&good);
    if (!good) fail(QStringLiteral("Identificativo non valido: ") + segment, 404);
    return id;
}

// [from, to) of a date filter. A start alone means that whole day; an end at
// local midnight counts its whole day (what a date-range picker gives).
struct Span {
    std::optional<DateTime> from, to;
    bool contains(const DateTime &d) const {
        return (!from || !d.isBefore(*from)) && (!to || d.isBefore(*to));
    }
};

Span spanOf(const std::optional<DateTime> &start, const std::optional<DateTime> &end) {
    Span s;
    if (start && !end) {
        s.from = DateTime::fromDate(start->toLocal().date());
        s.to = s.from->addDays(1);
        return s;
    }
    s.from = start;
    if (end) {
        const DateTime local = end->toLocal();
        s.to = local.time() == QTime(0, 0) && local.microsecond() == 0 ? local.addDays(1)
                                                                       : end->addUsecs(1);
    }
    return s;
}

bool filled(const std::optional<QString> &s) { return s && !s->trimmed().isEmpty(); }
bool set(const std::optional<int> &flag) { return flag.value_or(0) == 1; }

bool containsText(const std::optional<QString> &field, const QString &needle) {
    return field && field->contains(needle, Qt::CaseInsensitive);
}

QString fullName(const User &u) {
    return (u.name.value_or(QString()) + u' ' + u.surname.value_or(QString())).trimmed();
}

bool matchesSearch(const User &u, const QString &q) {
    const QString needle = q.trimmed();
    if (needle.isEmpty()) return true;
    const QString reversed =
        (u.surname.value_or(QString()) + u' ' + u.name.value_or(QString())).trimmed();
    return fullName(u).contains(needle, Qt::CaseInsensitive) ||
           reversed.contains(needle, Qt::CaseInsensitive) || containsText(u.fiscalCode, needle) ||
           containsText(u.email, needle) || containsText(u.phone, needle) ||
           containsText(u.phone2, needle) || containsText(u.phone3, needle);
}

int ageOn(const QDate &birthday, const QDate &today) {
    int years = today.year() - birthday.year();
    if (today.month() < birthday.month() ||
        (today.month() == birthday.month() && today.day() < birthday.day()))
        --years;
    return years;
}

UsersFilter filterOf(const HttpRequest &r) {
    UsersFilter f;
    f.courseId = intParam(r, "courseId");
    f.hasEmail = flagParam(r, "hasEmail");
    f.hasFendra = flagParam(r, "hasFendra");
    f.hasPhone = flagParam(r, "hasPhone");
    f.hasPublicNote = flagParam(r, "hasPublicNote");
    f.hasPrivateNote = flagParam(r, "hasPrivateNote");
    f.isArchived = flagParam(r, "isArchived");
    f.isFlagged = flagParam(r, "isFlagged");
    f.isForceBlocked = flagParam(r, "isForceBlocked");
    f.idleDays = intParam(r, "idleDays");
    if (const auto range = param(r, "yearsRange")) {
        const QStringList bounds = range->split(u'-');
        bool good = false;
        if (bounds.size() >= 1) {
            const int n = bounds[0].toInt(&good);
            if (good) f.yearsRange.lower = n;
        }
        if (bounds.size() >= 2) {
            const int n = bounds[1].toInt(&good);
            if (good) f.yearsRange.upper = n;
        }
    }
    f.gender = param(r, "gender");
    f.creation = intParam(r, "creation");
    if (r.query.hasQueryItem(QStringLiteral("validationResponseWarnings"))) {
        const QString text = r.query.queryItemValue(QStringLiteral("validationResponseWarnings"),
                                                    QUrl::FullyDecoded);
        if (text != u"null") {
            std::vector<ValidationResponseWarnings> list;
            for (const QString &name : text.split(u',', Qt::SkipEmptyParts))
                list.push_back(validationResponseWarningsFromString(name));
            f.validationResponseWarnings = list;
        }
    }
    return f;
}

template <typename T> Json arrayOf(const std::map<int, T> &rows) {
    Json out = Json::array();
    for (const auto &[id, row] : rows) out.push_back(row.toJson());
    return out;
}

const QStringList streamPaths = {QStringLiteral("/stream/courses"),
                                 QStringLiteral("/stream/entries")};

} // namespace

LocalBackend::LocalBackend(QObject *parent) : QObject(parent), _clock(&Clock::system()) {
    _filesFolder = QDir::tempPath() + QStringLiteral("/standin-backend-files");
    _server.setHandler([this](const HttpRequest &r) { return handle(r); });
    _server.setWebSocketHandler(
        [](const HttpRequest &r) { return streamPaths.contains(r.path); },
        [this](QWebSocket *s) { onSocket(s); });
}

LocalBackend::~LocalBackend() {
    for (auto &[path, sockets] : _streams)
        for (auto &s : sockets)
            if (s) delete s.data();
}

void LocalBackend::setFilesFolder(const QString &folder) {
    _filesFolder = QDir::cleanPath(QDir(folder).absolutePath());
}

quint16 LocalBackend::start(const QString &certificatePath, const QString &keyPath,
                            quint16 port) {
    if (!_server.loadCertificate(certificatePath, keyPath)) return 0;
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
        for (const auto &item : *it) take(item);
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
    coursesChanged();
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
    for (const auto &[id, course] : courses.rows) out.push_back(courseJson(course));
    return out;
}

HttpResponse LocalBackend::handle(const HttpRequest &request) {
    // Segments of the encoded path, each decoded on its own, so that an
    // encoded "/" inside an e-mail stays inside its segment.
    const QByteArray encodedPath = request.target.split('?').first();
    QStringList segments;
    for (const QByteArray &part : encodedPath.split('/').mid(1))
        segments << QUrl::fromPercentEncoding(part);
    try {
        return route(request, segments);
    } catch (const Refusal &r) {
        return refuse(r.reason, r.status);
    } catch (const Exception &e) {
        return refuse(e.message(), 400);
    } catch (const std::exception &e) {
        return refuse(QString::fromUtf8(e.what()), 500);
    }
}

HttpResponse LocalBackend::route(const HttpRequest &r, const QStringList &s) {
    const QString head = s.value(0);
    if (head == u"users") return usersRoute(r, s);
    if (head == u"subscriptions") return subscriptionsRoute(r, s);
    if (head == u"entries") return entriesRoute(r, s);
    if (head == u"sales") return salesRoute(r, s);
    if (head == u"courses") return coursesRoute(r, s);
    if (head == u"shifts") return shiftsRoute(r, s);
    if (head == u"Plans") return plansRoute(r, s);
    if (head == u"products") return productsRoute(r, s);
    if (head == u"files") return filesRoute(r, s);
    if (head == u"sync") return syncRoute(r, s);
    if (head == u"gate") return gateRoute(r, s);
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- members

bool LocalBackend::matchesFilter(const User &u, const UsersFilter &f) const {
    if (f.hasEmail && !filled(u.email)) return false;
    if (f.hasPhone && !filled(u.phone)) return false;
    if (f.hasFendra && !set(u.fendra)) return false;
    if (f.hasPublicNote && !filled(u.publicNote)) return false;
    if (f.hasPrivateNote && !filled(u.privateNote)) return false;
    if (f.isArchived && !set(u.archived)) return false;
    if (f.isFlagged && !set(u.flagged)) return false;
    if (f.isForceBlocked && !set(u.forceBlock)) return false;
    if (f.gender && u.gender.value_or(QString()).compare(*f.gender, Qt::CaseInsensitive) != 0)
        return false;
    const Subscription *sub = u.id ? currentSubscription(*u.id) : nullptr;
    if (f.courseId && (!sub || sub->courseId != f.courseId)) return false;
    const DateTime at = now();
    if (f.creation && (!u.creation || u.creation->isBefore(at.addDays(-*f.creation))))
        return false;
    if (f.idleDays) {
        const DateTime since = at.addDays(-*f.idleDays);
        for (const auto &[id, e] : entries.rows)
            if (e.userId == u.id && !e.date.isBefore(since)) return false;
    }
    if (!f.yearsRange.isEmpty()) {
        if (!u.birthday) return false;
        const int age = ageOn(u.birthday->toLocal().date(), at.toLocal().date());
        if (f.yearsRange.lower && age < *f.yearsRange.lower) return false;
        if (f.yearsRange.upper && age > *f.yearsRange.upper) return false;
    }
    if (f.validationResponseWarnings) {
        const auto &wanted = *f.validationResponseWarnings;
        const ValidationResult result = Validator::validate(sub, u, at);
        if (wanted.empty()) return result.response == ValidationResponse::valid;
        bool any = false;
        for (auto w : wanted) {
            if (w == ValidationResponseWarnings::bloccato && set(u.forceBlock)) any = true;
            if (std::find(result.warnings.begin(), result.warnings.end(), w) !=
                result.warnings.end())
                any = true;
        }
        if (!any) return false;
    }
    return true;
}

QList<User> LocalBackend::listUsers(const HttpRequest &r) const {
    const auto q = param(r, "q");
    // A filter is in force when its parameters came along.
    const bool filtered = r.query.hasQueryItem(QStringLiteral("hasEmail"));
    const UsersFilter filter = filtered ? filterOf(r) : UsersFilter{};
    QList<User> out;
    for (const auto &[id, u] : users.rows)
        if ((!q || matchesSearch(u, *q)) && (!filtered || matchesFilter(u, filter))) out << u;
    std::stable_sort(out.begin(), out.end(), [](const User &a, const User &b) {
        const int bySurname = QString::compare(a.surname.value_or(QString()),
                                               b.surname.value_or(QString()), Qt::CaseInsensitive);
        if (bySurname) return bySurname < 0;
        return QString::compare(a.name.value_or(QString()), b.name.value_or(QString()),
                                Qt::CaseInsensitive) < 0;
    });
    return out;
}

HttpResponse LocalBackend::usersRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) {
        Json out = Json::array();
        for (const User &u : listUsers(r)) out.push_back(u.toJson());
        return ok(std::move(out));
    }
    if (r.method == "GET" && s.size() == 2) {
        const User *u = users.find(idSegment(s[1]));
        return ok(u ? u->toJson() : Json(nullptr));
    }
    if (r.method == "GET" && s.size() == 3 && s[1] == u"emails") {
        for (const auto &[id, u] : users.rows)
            if (u.email && u.email->compare(s[2], Qt::CaseInsensitive) == 0) return ok(u.toJson());
        return ok();
    }
    if (r.method == "POST" && s.size() == 1) {
        Json out = Json::array();
        for (const Json &item : arrayBody(r)) {
            User u = User::fromJson(item);
            if (!u.creation) u.creation = now();
            out.push_back(users.insert(u).toJson());
        }
        return ok(std::move(out));
    }
    if (r.method == "PUT" && s.size() == 1) {
        const User u = User::fromJson(objectBody(r));
        if (!u.id || !users.find(*u.id)) fail(QStringLiteral("Utente non trovato"), 404);
        return ok((users.rows[*u.id] = u).toJson());
    }
    if (r.method == "DELETE" && s.size() == 2) {
        if (!users.rows.erase(idSegment(s[1]))) fail(QStringLiteral("Utente non trovato"), 404);
        return ok();
    }
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- subscriptions

HttpResponse LocalBackend::subscriptionsRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) {
        const Subscription *found = nullptr;
        if (const auto id = intParam(r, "id")) {
            found = subscriptions.find(*id);
        } else if (const auto badge = param(r, "badgeCode")) {
            for (const auto &[id, sub] : subscriptions.rows)
                if (sub.badgeCode == badge &&
                    (!found || !sub.expiration.isBefore(found->expiration)))
                    found = &sub;
        } else if (const auto userId = intParam(r, "userId")) {
            found = currentSubscription(*userId);
        }
        if (!found) fail(QStringLiteral("Nessun abbonamento trovato"), 404);
        return ok(found->toJson());
    }
    if (r.method == "GET" && s.size() == 2 && s[1] == u"all") return ok(arrayOf(subscriptions.rows));
    if (r.method == "POST" && s.size() == 1) {
        Json out = Json::array();
        for (const Json &item : arrayBody(r)) {
            Subscription sub = Subscription::fromJson(item);
            if (!sub.creation) sub.creation = now();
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
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- entries

HttpResponse LocalBackend::entriesRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method != "GET" || s.size() != 1)
        fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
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

QList<Entry> LocalBackend::pushEntries(QList<Entry> list) {
    Json message = Json::array();
    for (Entry &e : list) {
        e = entries.insert(e);
        message.push_back(e.toJson());
    }
    sendToStreams(QStringLiteral("/stream/entries"), QString::fromStdString(message.dump()));
    return list;
}

HttpResponse LocalBackend::gateRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method != "POST" || s.size() != 2 || s[1] != u"entries")
        fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
    Json body = bodyOf(r);
    if (body.is_object()) body = Json::array({body});
    if (!body.is_array()) fail(QStringLiteral("Atteso un accesso o un elenco di accessi"));
    QList<Entry> list;
    for (const Json &item : body) list << Entry::fromJson(item);
    Json out = Json::array();
    for (const Entry &e : pushEntries(list)) out.push_back(e.toJson());
    return ok(std::move(out));
}

// ---- sales

HttpResponse LocalBackend::salesRoute(const HttpRequest &r, const QStringList &s) {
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
        for (const Sale *sale : found) out.push_back(sale->toJson());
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
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- courses, shifts, plans, products

HttpResponse LocalBackend::coursesRoute(const HttpRequest &r, const QStringList &s) {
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
        coursesChanged();
        Json out = Json::array();
        for (int id : added) out.push_back(courseJson(*courses.find(id)));
        return ok(std::move(out));
    }
    // Courses are updated on the collection path with its trailing "/".
    if (r.method == "PUT" && s.size() == 2 && s[1].isEmpty()) {
        const Json body = objectBody(r);
        Course c = Course::fromJson(body);
        if (!c.id || !courses.find(*c.id)) fail(QStringLiteral("Corso non trovato"), 404);
        c.shifts = {}; // shifts change through /shifts
        courses.rows[*c.id] = c;
        coursesChanged();
        return ok(courseJson(c));
    }
    if (r.method == "DELETE" && s.size() == 2) {
        const int id = idSegment(s[1]);
        if (!courses.rows.erase(id)) fail(QStringLiteral("Corso non trovato"), 404);
        std::erase_if(shifts.rows, [id](const auto &kv) { return kv.second.courseId == id; });
        std::erase_if(plans.rows, [id](const auto &kv) { return kv.second.courseId == id; });
        coursesChanged();
        return ok();
    }
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

HttpResponse LocalBackend::shiftsRoute(const HttpRequest &r, const QStringList &s) {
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
        coursesChanged();
        return ok(std::move(out));
    }
    if (r.method == "PUT" && s.size() == 1) {
        const Shift sh = Shift::fromJson(objectBody(r));
        if (!sh.id || !shifts.find(*sh.id)) fail(QStringLiteral("Turno non trovato"), 404);
        shifts.rows[*sh.id] = sh;
        coursesChanged();
        return ok(sh.toJson());
    }
    if (r.method == "DELETE" && s.size() == 2) {
        if (!shifts.rows.erase(idSegment(s[1]))) fail(QStringLiteral("Turno non trovato"), 404);
        coursesChanged();
        return ok();
    }
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

HttpResponse LocalBackend::plansRoute(const HttpRequest &r, const QStringList &s) {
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
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

HttpResponse LocalBackend::productsRoute(const HttpRequest &r, const QStringList &s) {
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
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- member files

std::optional<QString> LocalBackend::resolveFile(const QString &storedPath) const {
    // Only files inside the files folder are served, whatever the path says.
    const QString root = QFileInfo(_filesFolder).canonicalFilePath();
    const QString path = QFileInfo(storedPath).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/')) return std::nullopt;
    return path;
}

HttpResponse LocalBackend::filesRoute(const HttpRequest &r, const QStringList &s) {
    if (s.size() != 1) fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
    if (r.method == "GET" || r.method == "DELETE") {
        const auto stored = param(r, "path");
        if (!stored) fail(QStringLiteral("Percorso del file mancante"));
        const auto path = resolveFile(*stored);
        if (!path) fail(QStringLiteral("File non trovato"), 404);
        if (r.method == "DELETE") {
            QFile::remove(*path);
            return ok();
        }
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("File non leggibile"), 500);
        const QByteArray bytes = file.readAll();
        Json out = Json::array();
        out.get_ref<Json::array_t &>().reserve(size_t(bytes.size()));
        for (char c : bytes) out.push_back(int(static_cast<unsigned char>(c)));
        return ok(std::move(out));
    }
    if (r.method == "POST") {
        const Json body = objectBody(r);
        const auto bytes = json::required<std::vector<int>>(body, "bytes");
        QString extension = json::required<QString>(body, "extension");
        const QString kind = json::required<QString>(body, "fileName");
        const int userId = json::required<int>(body, "userId");
        if (!enumFromName<DocumentType>(kind)) fail(QStringLiteral("Tipo di documento non valido"));
        if (!extension.startsWith(u'.')) extension.prepend(u'.');
        static const QRegularExpression safeExtension(QStringLiteral("^\\.[A-Za-z0-9]{1,10}$"));
        if (!safeExtension.match(extension).hasMatch())
            fail(QStringLiteral("Estensione non valida"));
        if (!users.find(userId)) fail(QStringLiteral("Utente non trovato"), 404);
        QByteArray data;
        data.reserve(qsizetype(bytes.size()));
        for (int b : bytes) {
            if (b < 0 || b > 255) fail(QStringLiteral("Byte non valido"));
            data.append(char(b));
        }
        QDir folder(_filesFolder + u'/' + QString::number(userId));
        folder.mkpath(QStringLiteral("."));
        // A new file of a kind replaces the member's earlier one.
        for (const QString &old : folder.entryList({kind + QStringLiteral(".*")}, QDir::Files))
            folder.remove(old);
        const QString path = folder.filePath(kind + extension);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            fail(QStringLiteral("File non scritto"), 500);
        Json out = Json::object();
        out["filePath"] = path.toStdString();
        return ok(std::move(out));
    }
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- sync with the hosted backend

HttpResponse LocalBackend::syncRoute(const HttpRequest &r, const QStringList &s) {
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
    fail(QStringLiteral("Percorso non trovato: ") + r.path, 404);
}

// ---- streams

void LocalBackend::onSocket(QWebSocket *socket) {
    const QString path = socket->requestUrl().path();
    socket->setParent(this);
    _streams[path].push_back(socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket, path] {
        _streams[path].removeAll(socket);
        socket->deleteLater();
    });
    if (path == u"/stream/courses") socket->sendTextMessage(QString::fromStdString(coursesJson().dump()));
}

void LocalBackend::coursesChanged() {
    if (_streams.count(QStringLiteral("/stream/courses")))
        sendToStreams(QStringLiteral("/stream/courses"), QString::fromStdString(coursesJson().dump()));
}

void LocalBackend::sendToStreams(const QString &path, const QString &text) {
    const auto it = _streams.find(path);
    if (it == _streams.end()) return;
    for (const auto &s : it->second)
        if (s) s->sendTextMessage(text);
}

void LocalBackend::closeStreams(const QString &path) {
    const auto it = _streams.find(path);
    if (it == _streams.end()) return;
    for (const auto &s : QList(it->second))
        if (s) s->close(QWebSocketProtocol::CloseCodeNormal);
}

int LocalBackend::openStreams(const QString &path) const {
    const auto it = _streams.find(path);
    if (it == _streams.end()) return 0;
    return int(std::count_if(it->second.begin(), it->second.end(), [](const auto &s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    }));
}

} // namespace standin
