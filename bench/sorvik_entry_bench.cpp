// From an entry pushed by the local backend stand-in to the monitor's result
// dialog on screen, next to the two bare HTTPS GETs that fetch the same member
// and subscription: the gap is what the stream, the records, the validation
// and the dialog's build add. Subject and baseline alternate in the same loop,
// round after round; the counters give the median ratio and its spread
// (lowest and highest round), wall time.
#include "bench/support/widgets_main.h"
#include "sorvik/entry_response_dialog.h"
#include "sorvik/main_screen.h"
#include "standin/lib/certificates.h"
#include "standin/lib/local_backend.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/local_tls.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace velmaro;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool spinUntil(const std::function<bool()> &done) {
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

Json seed() {
    return json::parse(std::string_view(R"({
      "users": [{"id": 1, "name": "Mario", "surname": "Rossi", "publicNote": "Armadietto 7",
                 "subscriptionExpiration": "2099-12-31", "affiliationExpiration": "2099-12-31",
                 "medicalCertificateExpiration": "2099-12-31"}],
      "subscriptions": [{"id": 1, "userId": 1, "courseId": 1, "expiration": "2099-06-30",
                         "accessesAvaiable": 12}]
    })"));
}

// Lets the close's deletions and repaints happen outside the next round.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_EntryToDialogVsTwoGets(benchmark::State &state) {
    QTemporaryDir folder;
    const auto files = standin::makeSelfSignedCertificate(folder.path(), QStringLiteral("local"));
    InstallationSettings settings;
    settings.localCertificatePath = files.certificate;
    InstallationSettings::setCurrent(settings);
    setSecureStorage(std::make_unique<SecureStorage>(folder.filePath(QStringLiteral("p.json")),
                                                     QStringLiteral("bench")));
    standin::LocalBackend backend;
    backend.seed(seed());
    ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
    ApiService::instance().setPort(backend.start(files.certificate, files.key));

    sorvik::MainScreen::Options options;
    options.closeDelay = std::chrono::hours(1); // each round closes its own dialog
    sorvik::MainScreen screen(options);
    screen.resize(1280, 720);
    screen.show();
    if (!spinUntil([&] { return screen.stream()->isConnected(); })) {
        state.SkipWithError("no stream");
        return;
    }

    QNetworkAccessManager manager;
    const LocalServicesTrust trust = LocalServicesTrust::current();
    auto get = [&](const QString &path) {
        QNetworkRequest request(ApiService::instance().url(path));
        request.setSslConfiguration(trust.clientConfiguration());
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        trust.guard(reply.get());
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const Json doc = json::parse(reply->readAll());
        benchmark::DoNotOptimize(doc);
        return doc["responseType"] == "ok";
    };
    Entry entry;
    entry.userId = 1;
    entry.subscriptionId = 1;
    entry.date = DateTime::fromLocal(2025, 3, 1, 10, 0);

    std::vector<double> shownMs, getsMs, ratios;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        backend.pushEntries({entry});
        if (!spinUntil([&] { return screen.dialogs().size() == 1; })) {
            state.SkipWithError("no dialog");
            return;
        }
        const double shown = double(t.nsecsElapsed()) / 1e6;
        screen.dialogs().first()->done();
        spinUntil([&] { return screen.dialogs().isEmpty(); });
        settle();

        t.restart();
        const bool ok = get(QStringLiteral("/users/1")) &&
                        get(QStringLiteral("/subscriptions?badgeCode=null&id=null&userId=1"));
        const double gets = double(t.nsecsElapsed()) / 1e6;
        if (!ok) state.SkipWithError("bad answer");
        shownMs.push_back(shown);
        getsMs.push_back(gets);
        ratios.push_back(shown / gets);
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *lo;
    state.counters["ratio_max"] = *hi;
    state.counters["dialog_ms_median"] = median(shownMs);
    state.counters["two_gets_ms_median"] = median(getsMs);
}
BENCHMARK(BM_EntryToDialogVsTwoGets)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
