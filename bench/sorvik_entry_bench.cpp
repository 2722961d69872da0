// From an entry pushed to the local backend stand-in to the monitor's result
// dialog painted, next to the two bare HTTPS GETs that fetch the same member
// and subscription: the gap is what the stream, the records, the validation
// and the dialog's build add. The stand-in runs in a process of its own, as
// the real backend does. Subject and baseline alternate in the same loop,
// round after round; the counters give the median ratio and its spread
// (lowest and highest round), wall time.
#include "bench/side_by_side.h"
#include "bench/support/standin_process.h"
#include "bench/support/widgets_main.h"
#include "sorvik/entry_response_dialog.h"
#include "sorvik/main_screen.h"
#include "standin/lib/certificates.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/local_tls.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace velmaro;

namespace {

// One pass over the pending events at a time, so that the time is read right
// after the pass that made done() hold (a pass with a time limit goes on
// with later events for up to that limit).
bool spinUntil(const std::function<bool()> &done) {
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

const char *seed = R"({
  "users": [{"id": 1, "name": "Mario", "surname": "Rossi", "publicNote": "Armadietto 7",
             "subscriptionExpiration": "2099-12-31", "affiliationExpiration": "2099-12-31",
             "medicalCertificateExpiration": "2099-12-31"}],
  "subscriptions": [{"id": 1, "userId": 1, "courseId": 1, "expiration": "2099-06-30",
                     "accessesAvaiable": 12}]
})";

// Notes the first paint of a result dialog (or of anything inside one).
struct DialogPainted : QObject {
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::Paint && !painted) {
            for (QObject *o = watched; o; o = o->parent())
                if (qobject_cast<sorvik::EntryResponseDialog *>(o)) painted = true;
        }
        return false;
    }
};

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
    benchsupport::StandInProcess backend(files.certificate, files.key, seed);
    if (!backend.port()) {
        state.SkipWithError(("no stand-in: " + backend.output().toStdString()).c_str());
        return;
    }
    ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
    ApiService::instance().setPort(backend.port());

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
    auto request = [&](const QString &path) {
        QNetworkRequest r(ApiService::instance().url(path));
        r.setSslConfiguration(trust.clientConfiguration());
        return r;
    };
    auto get = [&](const QString &path) {
        std::unique_ptr<QNetworkReply> reply(manager.get(request(path)));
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
    const QByteArray push = QByteArray::fromStdString(entry.toJson().dump());

    DialogPainted painted;
    qApp->installEventFilter(&painted);
    bool failed = false;
    auto shown = [&] {
        painted.painted = false;
        QElapsedTimer t;
        t.start();
        // As the gate pushes it; its answer is not waited for.
        QNetworkRequest r = request(QStringLiteral("/gate/entries"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = manager.post(r, push);
        trust.guard(reply);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        failed = failed || !spinUntil([&] { return painted.painted; });
        const double ms = double(t.nsecsElapsed()) / 1e6;
        for (auto *dialog : screen.dialogs())
            dialog->done();
        spinUntil([&] { return screen.dialogs().isEmpty(); });
        settle();
        return ms;
    };
    auto gets = [&] {
        QElapsedTimer t;
        t.start();
        const bool ok = get(QStringLiteral("/users/1")) &&
                        get(QStringLiteral("/subscriptions?badgeCode=null&id=null&userId=1"));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        failed = failed || !ok;
        settle();
        return ms;
    };
    // Connections (TLS handshakes), fonts and the dialog's first build before the rounds.
    shown();
    gets();
    bench::sideBySideTimed(state, "dialog", shown, "two_gets", gets);
    qApp->removeEventFilter(&painted);
    if (failed) state.SkipWithError("no dialog or a bad answer");
}
BENCHMARK(BM_EntryToDialogVsTwoGets)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return benchsupport::runWidgetBenchmarks(argc, argv); }
