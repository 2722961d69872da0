// Listing every member through the repository, next to fetching the very same
// answer with a bare GET and parsing it into a JSON document only: the gap is
// what the client adds (envelope step and reading the records). Argument 0
// asks the backend stand-in, which builds its answer each time; argument 1
// asks a server that replays that answer, so only transfer and client count.
#include "standin/lib/certificates.h"
#include "standin/lib/demo_data.h"
#include "standin/lib/https_server.h"
#include "standin/lib/local_backend.h"

#include "velmaro_core/platform/local_tls.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/installation_settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace velmaro;

namespace {

constexpr int members = 20000;

struct Backend {
    QTemporaryDir folder;
    standin::LocalBackend backend;
    standin::HttpsServer replay;
    standin::HttpResponse answer;
    Backend() {
        const auto files =
            standin::makeSelfSignedCertificate(folder.path(), QStringLiteral("local"));
        InstallationSettings settings;
        settings.localCertificatePath = files.certificate;
        InstallationSettings::setCurrent(settings);
        standin::DemoDataOptions options;
        options.members = members;
        options.activity = false;
        options.today = DateTime::fromLocal(2025, 3, 1, 10, 0);
        backend.seed(standin::makeDemoData(options));
        backend.start(files.certificate, files.key);

        standin::HttpRequest list{"GET",
                                  QStringLiteral("/users"),
                                  "/users?q=null",
                                  QUrlQuery(QStringLiteral("q=null")),
                                  {}};
        answer = backend.handle(list);
        replay.loadCertificate(files.certificate, files.key);
        replay.setHandler([this](const standin::HttpRequest &) { return answer; });
        replay.listen();
        ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
    }
    void use(const benchmark::State &state) {
        ApiService::instance().setPort(state.range(0) == 0 ? backend.port() : replay.port());
    }
};

Backend &backend() {
    static Backend *b = new Backend();
    return *b;
}

QUrl listUrl() { return ApiService::instance().url(QStringLiteral("/users?q=null")); }

void BM_ListUsersThroughRepository(benchmark::State &state) {
    backend().use(state);
    for (auto _ : state) {
        const QList<User> users = QCoro::waitFor(UserRepository::list());
        if (users.size() != members) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(users.constData());
    }
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_ListUsersThroughRepository)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlainGetAndParse(benchmark::State &state) {
    backend().use(state);
    QNetworkAccessManager manager;
    const LocalServicesTrust trust = LocalServicesTrust::current();
    for (auto _ : state) {
        QNetworkRequest request(listUrl());
        request.setSslConfiguration(trust.clientConfiguration());
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        trust.guard(reply.get());
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray bytes = reply->readAll();
        const Json doc = json::parse(bytes);
        if (doc["body"].size() != std::size_t(members)) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_PlainGetAndParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // As in the tests: without TZ, glibc reads the zone file again at every
    // local-time conversion, which would swamp the figures.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Rome");
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
