// The sales page over 10,000 sales of one day, wall time: from building the
// page to its list painted with the rows in view, divided by the
// repository's fetch and decode of the same list alone. The two sides
// alternate in one loop, round after round (bench/side_by_side.h); the
// counters give the median ratio and its spread (lowest and highest round).
// Argument 0 asks the local backend stand-in, which builds its answer each
// time; argument 1 a server replaying that answer, so that only the
// program's side counts.
#include "bench/side_by_side.h"
#include "bench/support/bench_main.h"
#include "bench/support/widgets_main.h"
#include "standin/lib/demo_data.h"
#include "standin/lib/local_backend.h"
#include "tests/support/async.h"
#include "tests/support/standins/local_services.h"

#include "ui_kit/initialize.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/sales/sales_screen.h"
#include "velmaro/shared/sale_list_tile.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/sale_repository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace velmaro;

namespace {

constexpr int kSales = 10000;
const DateTime today = DateTime::fromLocal(2025, 3, 1, 20, 0);
const FixedClock deskClock(today);

// The demo gym's members, plans and products, and 10,000 sales of today.
Json seed() {
    standin::DemoDataOptions options;
    options.members = 400;
    options.today = today;
    Json data = standin::makeDemoData(options);
    QList<Product> products;
    for (const Json &p : data["products"])
        products << Product::fromJson(p);
    QRandomGenerator random(7);
    Json sales = Json::array();
    for (int i = 0; i < kSales; ++i) {
        Sale s;
        s.id = i + 1;
        s.date = DateTime::fromLocal(2025, 3, 1, 7 + i * 13 / kSales, i % 60);
        s.userId = 1 + int(random.bounded(400));
        double total = 0;
        for (int n = 0, lines = 1 + int(random.bounded(3)); n < lines; ++n) {
            s.products << products[int(random.bounded(int(products.size())))];
            total += s.products.last().price;
        }
        s.total = total;
        s.paymentMethod = static_cast<PaymentMethod>(random.bounded(3));
        if (i % 5 == 0) {
            s.installmentsEnabled = 1;
            s.installments = SaleInstallment::generateSplit(3, s.date, total);
        }
        s.completed = int(random.bounded(3));
        sales.push_back(s.toJson());
    }
    data["sales"] = std::move(sales);
    return data;
}

SaleRepository::ListArgs pageArgs() {
    return {.q = QString(), .startDate = today, .endDate = today};
}

// The stand-in, and a server replaying its answer to the page's list
// (anything else, the rows' members, is asked of the stand-in).
struct Backend {
    standin::LocalBackend backend;
    testsupport::CannedServer replay;
    standin::HttpResponse answer;
    Backend() {
        testsupport::useLocalServices(0);
        backend.setClock(&deskClock);
        backend.seed(seed());
        const auto &certificate = testsupport::trustedCertificate();
        backend.start(certificate.certificate, certificate.key);
        const QString query =
            QStringLiteral("q=&completed=null&startDate=%1&endDate=%1&userId=null")
                .arg(today.toIso8601());
        answer = backend.handle(
            {"GET", QStringLiteral("/sales"), "/sales?" + query.toUtf8(), QUrlQuery(query), {}});
        replay.answer = [this](const standin::HttpRequest &r) {
            return r.path == u"/sales" ? answer : backend.handle(r);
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

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool rowsNamed(SalesScreen &screen) {
    for (int row : screen.listView()->builtRows())
        if (static_cast<SaleListTile *>(screen.listView()->rowWidget(row))->isMemberLoading())
            return false;
    return true;
}

void BM_PageShownVsFetchAndDecode(benchmark::State &state) {
    if (!backendSlot()) backendSlot() = std::make_unique<Backend>();
    backendSlot()->use(int(state.range(0)));
    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    settle();

    bool ok = true;
    // Each side is timed alone: the page from its building to its list
    // painted; what follows (the rows' members arriving, the page going) is
    // out of the time, so the next round starts from an empty window.
    auto shownOnce = [&] {
        QElapsedTimer t;
        t.start();
        auto *screen = new SalesScreen(deskClock);
        layout->addWidget(screen);
        // The event loop waits for the answer as the program's does (as
        // runTask does for the other side), without spinning.
        QEventLoop loop;
        QObject::connect(screen, &SalesScreen::loaded, &loop, &QEventLoop::quit);
        if (screen->state() == SalesScreen::State::loading) loop.exec();
        // Laid out and painted, as the event loop would next.
        QCoreApplication::sendPostedEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        ok = ok && screen->model() && screen->model()->rowCount() == kSales &&
             !screen->listView()->builtRows().isEmpty();
        testsupport::waitUntil([&] { return rowsNamed(*screen); });
        delete screen;
        settle();
        return ms;
    };
    auto fetchedOnce = [&] {
        QElapsedTimer t;
        t.start();
        const QList<Sale> sales = testsupport::runTask(SaleRepository::list(pageArgs()));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        ok = ok && sales.size() == kSales;
        return ms;
    };
    // Connections, caches and the rows' widgets made before the first round.
    shownOnce();
    fetchedOnce();
    bench::sideBySideTimed(state, "page", shownOnce, "fetch_decode", fetchedOnce);
    if (!ok) state.SkipWithError("the list did not come whole");
}
BENCHMARK(BM_PageShownVsFetchAndDecode)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // The servers go before the application object.
    benchsupport::atEnd([] { backendSlot().reset(); });
    return benchsupport::runWidgetBenchmarks(argc, argv, [] { uikit::initialize(lightTheme()); });
}
