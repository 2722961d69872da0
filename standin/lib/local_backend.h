#pragma once

#include "standin/lib/https_server.h"
#include "standin/lib/seed_file.h"

#include "velmaro_core/models/course.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/models/sale.h"
#include "velmaro_core/models/shift.h"
#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/models/users_filter.h"
#include "velmaro_core/util/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <map>
#include <optional>
#include <unordered_map>

class QWebSocket;

namespace standin {

// Rows of one table by id; ids are given on insert, counting on from the
// highest one seen.
template <typename T> struct Table {
    std::map<int, T> rows;
    int nextId = 1;

    T &insert(T row) {
        row.id = nextId++;
        return rows[*row.id] = std::move(row);
    }
    T &seed(T row) {
        if (!row.id) row.id = nextId;
        nextId = std::max(nextId, *row.id + 1);
        return rows[*row.id] = std::move(row);
    }
    T *find(int id) {
        auto it = rows.find(id);
        return it == rows.end() ? nullptr : &it->second;
    }
};

// The local backend as the programs see it: the REST API with its answer
// envelope, the courses and entries streams, member files in a folder, and
// in-memory data seeded from JSON. It also takes what the gate would send
// ("POST /gate/entries"), which the real backend gets from its access control.
class LocalBackend : public QObject {
    Q_OBJECT
public:
    explicit LocalBackend(QObject *parent = nullptr);
    ~LocalBackend() override;

    // Filters that count days and years read this clock.
    void setClock(const velmaro::Clock *clock) { _clock = clock; }
    // Member files go to <folder>/<member id>/<kind><extension>.
    void setFilesFolder(const QString &folder);
    QString filesFolder() const { return _filesFolder; }

    // Replaces all data with the seed's: an object of "users",
    // "subscriptions", "entries", "courses" (with their "shifts"), "shifts",
    // "plans", "products" and "sales", each a list in the records' JSON form.
    void seed(const velmaro::Json &data);
    // All data in the seed's form.
    velmaro::Json snapshot() const;

    // Certificate and key in PEM files (throws naming a file it cannot read).
    // Returns the port, 0 when it cannot listen.
    quint16 start(const QString &certificatePath, const QString &keyPath, quint16 port = 0);
    quint16 port() const { return _server.port(); }

    const QList<SeenRequest> &requests() const { return _server.requests(); }
    void clearRequests() { _server.clearRequests(); }
    // Refuses the next `times` requests of this method and path ("/shifts")
    // with the status, as a failing service would.
    void failRequests(const QByteArray &method, const QString &path, int status = 500,
                      int times = 1) {
        _failures[{method, path}] = {status, times};
    }

    // Keeps the answers to this method and path ("/files/upload") until
    // releaseHeld(); each is handled then, in the order it came.
    void holdRequests(const QByteArray &method, const QString &path) {
        _server.holdRequests(
            [method, path](const HttpRequest &r) { return r.method == method && r.path == path; });
    }
    int heldCount() const { return _server.heldCount(); }
    void releaseHeld() { _server.releaseHeld(); }

    // As the gate: stores the entries (ids given) and sends them, as one bare
    // array, to every open "/stream/entries".
    QList<velmaro::Entry> pushEntries(QList<velmaro::Entry> entries);
    // Test hooks on the open streams of a path ("/stream/courses").
    void sendToStreams(const QString &path, const QString &text);
    void closeStreams(const QString &path);
    int openStreams(const QString &path) const;

    // What the backend was given for its own sync (never logged).
    struct SyncState {
        QString supabaseUrl, supabaseAnonKey;
        QString gymId, email, password;
        int initCalls = 0, syncCalls = 0;
    };
    const SyncState &syncState() const { return _sync; }

    // The route handler, reachable without the network.
    HttpResponse handle(const HttpRequest &request);

    Table<velmaro::User> users;
    Table<velmaro::Subscription> subscriptions;
    Table<velmaro::Entry> entries;
    Table<velmaro::Course> courses;
    Table<velmaro::Shift> shifts;
    Table<velmaro::Plan> plans;
    Table<velmaro::Product> products;
    Table<velmaro::Sale> sales;

    // The member's current subscription: the one that expires last.
    const velmaro::Subscription *currentSubscription(int userId) const;
    // The same for every member at once, in one pass over the subscriptions.
    std::unordered_map<int, const velmaro::Subscription *> currentSubscriptions() const;
    // Courses with their shifts, as GET /courses and the stream send them.
    velmaro::Json coursesJson() const;
    velmaro::Json courseJson(const velmaro::Course &course) const;

private:
    HttpResponse _route(const HttpRequest &request, const QStringList &segments);
    HttpResponse _usersRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _subscriptionsRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _entriesRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _salesRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _coursesRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _shiftsRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _plansRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _productsRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _filesRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _syncRoute(const HttpRequest &r, const QStringList &s);
    HttpResponse _gateRoute(const HttpRequest &r, const QStringList &s);

    QList<velmaro::User> _listUsers(const HttpRequest &r) const;
    // activeSince: the members with an entry within the filter's idle days;
    // subscription: the member's current one.
    bool _matchesFilter(const velmaro::User &user, const velmaro::UsersFilter &filter,
                        const QSet<int> &activeSince,
                        const velmaro::Subscription *subscription) const;
    std::optional<QString> _resolveFile(const QString &storedPath) const;
    void _coursesChanged();
    void _onSocket(QWebSocket *socket);

    velmaro::DateTime _now() const { return _clock->now(); }

    HttpsServer _server;
    const velmaro::Clock *_clock;
    QString _filesFolder;
    SyncState _sync;
    int _nextInstallmentId = 1;
    std::map<QString, QList<QPointer<QWebSocket>>> _streams;
    std::map<std::pair<QByteArray, QString>, std::pair<int, int>> _failures;
};

} // namespace standin
