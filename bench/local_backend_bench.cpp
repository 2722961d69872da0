// Listing every member through the repository, side by side with the
// physical limit: fetching the very same answer with a bare GET and parsing
// it with simdjson (the fastest JSON reader in Debian) only. The ratio is what
// the client adds: the envelope step and reading the records.
// A server replays one answer of the backend stand-in, so that only transfer
// and client count (the stand-in's own work would drown them).
#include "bench/side_by_side.h"
#include "bench/support/bench_main.h"
#include "standin/lib/demo_data.h"
#include "standin/lib/local_backend.h"
#include "tests/support/async.h"
#include "tests/support/standins/local_services.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/local_tls.h"
#include "velmaro_core/repositories/user_repository.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <memory>

using namespace velmaro;

namespace {

constexpr int members = 20000;

// The stand-in's answer to GET /users?q=null for 20,000 members, replayed.
testsupport::CannedServer &replay() {
    static std::unique_ptr<testsupport::CannedServer> server;
    if (!server) {
        standin::LocalBackend backend;
        standin::DemoDataOptions options;
        options.members = members;
        options.activity = false;
        options.today = DateTime::fromLocal(2025, 3, 1, 10, 0);
        backend.seed(standin::makeDemoData(options));
        const standin::HttpResponse answer = backend.handle({"GET",
                                                             QStringLiteral("/users"),
                                                             "/users?q=null",
                                                             QUrlQuery(QStringLiteral("q=null")),
                                                             {}});
        server = std::make_unique<testsupport::CannedServer>();
        server->answer = [answer](const standin::HttpRequest &) { return answer; };
        testsupport::useLocalServices(server->port());
        benchsupport::atEnd([] { server.reset(); });
    }
    return *server;
}

void ListUsers_RepositoryOverPlainGetAndSimdjsonParse(benchmark::State &state) {
    replay();
    QNetworkAccessManager manager;
    const LocalServicesTrust trust = LocalServicesTrust::current();
    const QUrl url = ApiService::instance().url(QStringLiteral("/users?q=null"));
    bool wrongCount = false;
    simdjson::dom::parser parser;
    const auto repository = [&] {
        const QList<User> users = testsupport::runTask(UserRepository::list());
        wrongCount = wrongCount || users.size() != members;
        benchmark::DoNotOptimize(users.constData());
    };
    const auto plainGet = [&] {
        QNetworkRequest request(url);
        request.setSslConfiguration(trust.clientConfiguration());
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        trust.guard(reply.get());
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray bytes = reply->readAll();
        const simdjson::padded_string text(bytes.constData(), std::size_t(bytes.size()));
        simdjson::dom::array body;
        wrongCount = wrongCount || parser.parse(text)["body"].get_array().get(body) ||
                     body.size() != std::size_t(members);
        benchmark::DoNotOptimize(body);
    };
    // Both connections set up (TLS handshake) before the first round.
    repository();
    plainGet();
    bench::sideBySide(state, "repository", repository, "get_and_simdjson", plainGet);
    if (wrongCount) state.SkipWithError("wrong count");
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(ListUsers_RepositoryOverPlainGetAndSimdjsonParse)
    ->Iterations(31)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
