// Building the dashboard over a year of entries for 2,000 members (about
// 250,000 entries on the local backend stand-in, which runs in a process of
// its own as the real backend does), next to fetching and decoding those
// entries alone through the repository. The dashboard starts
// with the members list already loaded, as the program has it, and counts
// as built once every card shows its figure and the page has been painted.
// Subject and baseline alternate in the same loop, round after round; the
// counters give the median ratio and its spread (lowest and highest round),
// wall time. A second pair sets the page beside the two weeks of entries it
// asks for itself.
#include "bench/side_by_side.h"
#include "bench/support/bench_main.h"
#include "bench/support/standin_process.h"
#include "bench/support/widgets_main.h"
#include "standin/lib/certificates.h"
#include "standin/lib/demo_data.h"

#include "ui_kit/initialize.h"
#include "velmaro/dashboard/dashboard_screen.h"
#include "velmaro/dashboard/in_expiring_users_list.h"
#include "velmaro/dashboard/last_month_users.h"
#include "velmaro/dashboard/last_week_entries.h"
#include "velmaro/dashboard/less_active_users_widget.h"
#include "velmaro/dashboard/new_subscribers_per_course_bar_chart.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/shared/users_filter_provider.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/local/local_http_client.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/preferences/secure_storage.h"
#include "velmaro_core/repositories/entry_repository.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace velmaro;

namespace {

constexpr int members = 2000;
constexpr int entriesPerMember = 125;
// The stand-in counts by its own clock: the data ends today.
const DateTime today = DateTime::now();

// The demo's members, courses and subscriptions, with a year of entries.
Json yearOfData() {
    standin::DemoDataOptions options;
    options.members = members;
    options.today = today;
    Json seed = standin::makeDemoData(options);
    std::mt19937 rng(7);
    Json entries = Json::array();
    int id = 1;
    for (int user = 1; user <= members; ++user) {
        for (int i = 0; i < entriesPerMember; ++i) {
            Entry e;
            e.id = id++;
            e.userId = user;
            e.subscriptionId = user;
            e.date = today.addSecs(-qint64(rng() % (365u * 86400u)));
            e.response = rng() % 20 == 0 ? EntryResponse::notValid : EntryResponse::valid;
            e.notEntryReasons = std::vector<EntryRejectionReason>{};
            if (e.response == EntryResponse::notValid)
                e.notEntryReasons->push_back(EntryRejectionReason::abbonamentoScaduto);
            entries.push_back(e.toJson());
        }
    }
    seed["entries"] = std::move(entries);
    return seed;
}

struct Desk {
    QTemporaryDir folder;
    FixedClock clock{today};
    std::unique_ptr<benchsupport::StandInProcess> backend;
    std::unique_ptr<SecureStorage> storage;
    std::unique_ptr<UsersListProvider> users;
    std::unique_ptr<UsersFilterProvider> filters;

    Desk() {
        const auto files =
            standin::makeSelfSignedCertificate(folder.path(), QStringLiteral("local"));
        InstallationSettings settings;
        settings.localCertificatePath = files.certificate;
        InstallationSettings::setCurrent(settings);
        backend = std::make_unique<benchsupport::StandInProcess>(
            files.certificate, files.key, QByteArray::fromStdString(yearOfData().dump()));
        if (!backend->port()) qFatal("no stand-in: %s", backend->output().constData());
        ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
        ApiService::instance().setPort(backend->port());
        storage = std::make_unique<SecureStorage>(folder.filePath(QStringLiteral("prefs.json")),
                                                  QStringLiteral("bench"));
        users = std::make_unique<UsersListProvider>();
        filters = std::make_unique<UsersFilterProvider>(*storage);
    }
};

// Runs the event loop until done() holds, one pass at a time: a pass with a
// time limit goes on with later events for up to that limit before done() is
// asked again.
void spinUntil(const std::function<bool()> &done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Lets the requests a page left on their way (its rows' validations) end
// before the next side runs, outside either side's time.
void settle() {
    QElapsedTimer bound;
    bound.start();
    QNetworkAccessManager *manager = LocalHttpClient::programManager();
    while (!manager->findChildren<QNetworkReply *>().isEmpty() && bound.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename T> T await(QCoro::Task<T> task) {
    std::optional<T> value;
    bool finished = false;
    auto driver = [](QCoro::Task<T> t, std::optional<T> &out, bool &flag) -> QCoro::Task<void> {
        out.emplace(co_await std::move(t));
        flag = true;
    }(std::move(task), value, finished);
    spinUntil([&] { return finished; });
    return std::move(*value);
}

void await(QCoro::Task<void> task) {
    bool finished = false;
    auto driver = [](QCoro::Task<void> t, bool &flag) -> QCoro::Task<void> {
        co_await std::move(t);
        flag = true;
    }(std::move(task), finished);
    spinUntil([&] { return finished; });
}

bool built(const DashboardScreen &s) {
    return !s.lastWeekEntries()->isBusy() && !s.lessActiveUsers()->isBusy() &&
           !s.subscribersPerCourse()->isBusy() && !s.inExpiringUsers()->isBusy() &&
           !s.lastMonthUsers()->isBusy();
}

Desk &desk() {
    static Desk *d = [] {
        auto *made = new Desk();
        // The stand-in's process ends with the benchmarks, and its folder goes.
        benchsupport::atEnd([made] {
            made->backend.reset();
            made->folder.remove();
        });
        await(made->users->list());
        return made;
    }();
    return *d;
}

// The page built and painted, its fetches answered, and closed again: its
// time in milliseconds.
double buildDashboard() {
    Desk &d = desk();
    QElapsedTimer t;
    t.start();
    {
        DashboardScreen screen(
            {d.users.get(), d.filters.get(), d.storage.get(), &d.clock, &navigationProvider()});
        screen.resize(1066, 1040);
        screen.show();
        spinUntil([&] { return built(screen); });
        benchmark::DoNotOptimize(screen.grab());
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    settle();
    return ms;
}

// A side's time in milliseconds, the way it ends left out of it.
double timed(const std::function<void()> &run) {
    QElapsedTimer t;
    t.start();
    run();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    settle();
    return ms;
}

void BM_DashboardVsFetchingTheYearOfEntries(benchmark::State &state) {
    // Once before the rounds: the first page also loads fonts and chart styles.
    buildDashboard();
    qsizetype fetched = 0;
    bench::sideBySideTimed(state, "dashboard", buildDashboard, "entries", [&] {
        return timed([&] { fetched = await(EntryRepository::list()).size(); });
    });
    state.counters["entries"] = double(fetched);
}
BENCHMARK(BM_DashboardVsFetchingTheYearOfEntries)
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same page next to the two weeks of entries it asks for itself.
void BM_DashboardVsItsOwnEntries(benchmark::State &state) {
    qsizetype fetched = 0;
    bench::sideBySideTimed(state, "dashboard", buildDashboard, "own_entries", [&] {
        return timed([&] {
            const auto before = LastWeekEntries::earlierWindow(today);
            const auto after = LastWeekEntries::recentWindow(today);
            EntryRepository::ListArgs first, second;
            first.startDate = before.start;
            first.endDate = before.end;
            second.startDate = after.start;
            second.endDate = after.end;
            fetched = await(EntryRepository::list(first)).size() +
                      await(EntryRepository::list(second)).size();
        });
    });
    state.counters["entries"] = double(fetched);
}
BENCHMARK(BM_DashboardVsItsOwnEntries)
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv, [] { uikit::initialize(lightTheme()); });
}
