// The members page with 20,000 members: three figures, round after round,
// wall time, each with its median and spread (lowest and highest round):
// - "shown": from asking for the list to the page painted with its rows,
//   divided by the repository's fetch and decode of the same list, the two
//   alternating in one loop. Argument 0 asks the local backend stand-in,
//   which builds its answer each time; argument 1 a server replaying that
//   answer, so that only the program's side counts.
// - "scroll": the list scrolled from top to bottom a page at a time, each
//   page laid out and painted; the time per page.
// - "memory": resident memory of a page showing the 20,000 members minus
//   that of the same page empty, each in a process of its own, the two
//   alternating; beside it, what the allocator hands back when asked and the
//   heap the program holds.
#include "bench/side_by_side.h"
#include "bench/support/bench_main.h"
#include "bench/support/widgets_main.h"
#include "standin/lib/demo_data.h"
#include "standin/lib/local_backend.h"
#include "tests/support/async.h"
#include "tests/support/standins/local_services.h"

#include "ui_kit/initialize.h"
#include "ui_kit/theme/animations.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/members/users_list_view.h"
#include "velmaro/members/users_screen.h"
#include "velmaro/shared/users_filter_provider.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/preferences/secure_storage.h"
#include "velmaro_core/repositories/user_repository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace velmaro;
using namespace std::chrono_literals;

namespace {

constexpr int members = 20000;
const QSize deskWindow(1280, 800);

using bench::median;

void spread(benchmark::State &state, const std::string &name, const std::vector<double> &v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    state.counters[name + "_median"] = median(v);
    state.counters[name + "_min"] = *lo;
    state.counters[name + "_max"] = *hi;
}

template <typename F> double millis(F &&f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The stand-in with 20,000 members, and a server replaying its list answer
// (anything else is asked of the stand-in: the rows' subscriptions).
struct Backend {
    standin::LocalBackend backend;
    testsupport::CannedServer replay;
    standin::HttpResponse answer;
    Backend() {
        testsupport::useLocalServices(0);
        standin::DemoDataOptions options;
        options.members = members;
        options.activity = false;
        options.today = DateTime::fromLocal(2025, 3, 1, 10, 0);
        backend.seed(standin::makeDemoData(options));
        const auto &certificate = testsupport::trustedCertificate();
        backend.start(certificate.certificate, certificate.key);
        answer = backend.handle({"GET",
                                 QStringLiteral("/users"),
                                 "/users?q=null",
                                 QUrlQuery(QStringLiteral("q=null")),
                                 {}});
        replay.answer = [this](const standin::HttpRequest &r) {
            return r.path == u"/users" && r.query.queryItemValue(QStringLiteral("q")) == u"null"
                       ? answer
                       : backend.handle(r);
        };
    }
    void use(int which) {
        ApiService::instance().setPort(which == 0 ? backend.port() : replay.port());
    }
};

std::unique_ptr<Backend> &backendSlot() {
    static std::unique_ptr<Backend> b;
    return b;
}
Backend &backend() {
    if (!backendSlot()) backendSlot() = std::make_unique<Backend>();
    return *backendSlot();
}

// Counts the paints of a widget: every figure must have reached the screen.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The members page in a window of the desk's size, over its own members list.
struct Page {
    QTemporaryDir preferences;
    SecureStorage storage{preferences.filePath(QStringLiteral("prefs.json")),
                          QStringLiteral("bench")};
    UsersFilterProvider filters{storage};
    UsersListProvider users;
    QWidget window;
    UsersScreen *screen;

    Page() {
        window.resize(deskWindow);
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        screen = new UsersScreen(users, filters);
        l->addWidget(screen);
        window.show();
        settle();
    }
    ~Page() { delete screen; }

    void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lays out and paints what changed, as the event loop would next: the
    // posted layout requests, then the window's update request.
    void paint() { QCoreApplication::sendPostedEvents(); }
    void empty() {
        testsupport::runTask(users.list(std::nullopt, QStringLiteral("nessuno con questo nome")));
        settle();
    }
};

void BM_ListShownVsFetchAndDecode(benchmark::State &state) {
    backend().use(int(state.range(0)));
    Page page;
    // Each side starts out of the time from an empty page, so both meet the
    // same memory.
    auto shownOnce = [&] {
        page.empty();
        PaintCounter counter;
        page.window.installEventFilter(&counter);
        const double ms = millis([&] {
            testsupport::runTask(page.users.list());
            page.paint();
        });
        page.window.removeEventFilter(&counter);
        if (page.users.users().size() != members || !page.screen->listView() || counter.paints == 0)
            state.SkipWithError("list not shown");
        page.settle();
        return ms;
    };
    auto fetchedOnce = [&] {
        page.empty();
        QList<User> list;
        const double ms = millis([&] { list = testsupport::runTask(UserRepository::list()); });
        if (list.size() != members) state.SkipWithError("wrong count");
        return ms;
    };
    // Connections, caches and the rows' widgets made before the first round.
    shownOnce();
    fetchedOnce();
    bench::sideBySideTimed(state, "shown", shownOnce, "fetch_decode", fetchedOnce);
}
BENCHMARK(BM_ListShownVsFetchAndDecode)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ScrollTopToBottom(benchmark::State &state) {
    backend().use(1);
    Page page;
    testsupport::runTask(page.users.list());
    page.settle();
    UsersListView *view = page.screen->listView();
    QScrollBar *bar = view->verticalScrollBar();
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    std::vector<double> perPageRounds, allPages;
    double moveMs = 0, paintMs = 0;
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        page.paint();
        std::vector<double> round;
        while (bar->value() < bar->maximum()) {
            double moved = 0, painted = 0;
            round.push_back(millis([&] {
                moved = millis([&] { bar->setValue(bar->value() + bar->pageStep()); });
                painted = millis([&] { page.paint(); });
            }));
            moveMs += moved;
            paintMs += painted;
        }
        pages = int(round.size());
        if (counter.paints < pages) state.SkipWithError("pages not painted");
        counter.paints = 0;
        double sum = 0;
        for (double ms : round)
            sum += ms;
        perPageRounds.push_back(sum / round.size());
        allPages.insert(allPages.end(), round.begin(), round.end());
        page.settle();
    }
    spread(state, "page_ms", perPageRounds);
    std::sort(allPages.begin(), allPages.end());
    state.counters["page_ms_p99"] = allPages[size_t(allPages.size() * 0.99)];
    state.counters["pages"] = pages;
    // Of a page on average: rows given their new members, then laid out and painted.
    state.counters["rows_ms_mean"] = moveMs / double(allPages.size());
    state.counters["paint_ms_mean"] = paintMs / double(allPages.size());
    state.counters["rows_per_page"] = double(bar->pageStep()) / view->rowHeight();
}
BENCHMARK(BM_ScrollTopToBottom)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// One page in a process of its own: prints its resident memory as it stands,
// then after the allocator has handed back what it keeps free, and the heap
// memory in use.
int childMain(int argc, char **argv, bool withMembers, quint16 port, const QString &certificate) {
    QApplication app(argc, argv);
    uikit::initialize(lightTheme());
    // The parent's certificate, which its stand-in serves.
    InstallationSettings settings;
    settings.localCertificatePath = certificate;
    InstallationSettings::setCurrent(settings);
    ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
    ApiService::instance().setPort(port);
    {
        Page page;
        if (withMembers) testsupport::runTask(page.users.list());
        // The rows in view ask for their members' subscriptions.
        testsupport::spin(400ms);
        page.settle();
        const double rss = residentMB();
        const struct mallinfo2 heap = mallinfo2();
        const double inUse = double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
        malloc_trim(0);
        printf("%.3f %.3f %.3f %d\n", rss, residentMB(), inUse, int(page.users.users().size()));
        fflush(stdout);
    }
    return 0;
}

void BM_ResidentMemoryOfTheList(benchmark::State &state) {
    Backend &b = backend();
    auto measure = [&](bool withMembers) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {withMembers ? QStringLiteral("--child=list") : QStringLiteral("--child=empty"),
                     QString::number(b.backend.port()),
                     testsupport::trustedCertificate().certificate});
        // The stand-in answers from this process's event loop.
        testsupport::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60s);
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 4 || out[3].toInt() != (withMembers ? members : 0))
            state.SkipWithError("child page failed");
        return std::array{out.value(0).toDouble(), out.value(1).toDouble(),
                          out.value(2).toDouble()};
    };
    std::vector<double> deltas, trimmed, inUse, emptyMB;
    bool emptyFirst = true;
    for (auto _ : state) {
        std::array<double, 3> empty{}, full{};
        if (emptyFirst) {
            empty = measure(false);
            full = measure(true);
        } else {
            full = measure(true);
            empty = measure(false);
        }
        emptyFirst = !emptyFirst;
        deltas.push_back(full[0] - empty[0]);
        trimmed.push_back(full[1] - empty[1]);
        inUse.push_back(full[2] - empty[2]);
        emptyMB.push_back(empty[0]);
    }
    spread(state, "delta_MB", deltas);
    // What the allocator hands back when asked, and what the program holds.
    spread(state, "delta_trimmed_MB", trimmed);
    spread(state, "delta_heap_in_use_MB", inUse);
    state.counters["empty_page_MB_median"] = median(emptyMB);
}
BENCHMARK(BM_ResidentMemoryOfTheList)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // A child inherits the parent's zone and platform.
    if (argc == 4 && QByteArray(argv[1]).startsWith("--child=")) {
        int one = 1;
        return childMain(one, argv, QByteArray(argv[1]) == "--child=list",
                         quint16(QByteArray(argv[2]).toInt()), QString::fromLocal8Bit(argv[3]));
    }
    // The servers go before the application object.
    benchsupport::atEnd([] { backendSlot().reset(); });
    return benchsupport::runWidgetBenchmarks(argc, argv, [] {
        // The page's cross-fades count here, as the desk sees them.
        uikit::setAnimationsEnabled(true);
        uikit::initialize(lightTheme());
    });
}
