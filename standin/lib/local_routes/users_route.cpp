#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

#include "velmaro_core/services/validator.h"

#include <QSet>

#include <algorithm>

namespace standin {

using namespace velmaro;
using namespace routes;

namespace {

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

} // namespace

bool LocalBackend::_matchesFilter(const User &u, const UsersFilter &f, const QSet<int> &activeSince,
                                  const Subscription *sub) const {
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
    if (f.courseId && (!sub || sub->courseId != f.courseId)) return false;
    const DateTime at = _now();
    if (f.creation && (!u.creation || u.creation->isBefore(at.addDays(-*f.creation)))) return false;
    if (f.idleDays && u.id && activeSince.contains(*u.id)) return false;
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

QList<User> LocalBackend::_listUsers(const HttpRequest &r) const {
    const auto q = param(r, "q");
    // A filter is in force when its parameters came along.
    const bool filtered = r.query.hasQueryItem(QStringLiteral("hasEmail"));
    const UsersFilter filter = filtered ? filterOf(r) : UsersFilter{};
    // Members with an entry within the idle days, found in one pass.
    QSet<int> active;
    if (filter.idleDays) {
        const DateTime since = _now().addDays(-*filter.idleDays);
        for (const auto &[id, e] : entries.rows)
            if (!e.date.isBefore(since)) active.insert(e.userId);
    }
    // Each member's current subscription, looked up once for the whole list
    // (a search per member made a long list quadratic).
    const auto current = filtered && (filter.courseId || filter.validationResponseWarnings)
                             ? currentSubscriptions()
                             : std::unordered_map<int, const Subscription *>{};
    const auto subscriptionOf = [&current](const User &u) -> const Subscription * {
        const auto it = u.id ? current.find(*u.id) : current.end();
        return it == current.end() ? nullptr : it->second;
    };
    QList<User> out;
    for (const auto &[id, u] : users.rows)
        if ((!q || matchesSearch(u, *q)) &&
            (!filtered || _matchesFilter(u, filter, active, subscriptionOf(u))))
            out << u;
    std::stable_sort(out.begin(), out.end(), [](const User &a, const User &b) {
        const int bySurname = QString::compare(a.surname.value_or(QString()),
                                               b.surname.value_or(QString()), Qt::CaseInsensitive);
        if (bySurname) return bySurname < 0;
        return QString::compare(a.name.value_or(QString()), b.name.value_or(QString()),
                                Qt::CaseInsensitive) < 0;
    });
    return out;
}

HttpResponse LocalBackend::_usersRoute(const HttpRequest &r, const QStringList &s) {
    if (r.method == "GET" && s.size() == 1) {
        Json out = Json::array();
        for (const User &u : _listUsers(r))
            out.push_back(u.toJson());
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
            if (!u.creation) u.creation = _now();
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
    notFound(r);
}

} // namespace standin
