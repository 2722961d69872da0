#include "tests/support/standins/local_services.h"

#include "tests/support/async.h"
#include "velmaro_core/local/api_service.h"

#include <gtest/gtest.h>

using namespace velmaro;
using testsupport::CannedServer;

namespace {

struct EnvelopeCase {
    const char *name;
    int status;
    const char *contentType;
    const char *answer;
    // Expected: the result's JSON text, or the error's text form and status.
    const char *result;
    const char *errorText;
    int errorStatus;
    // What the desk reads of that error.
    const char *reason = nullptr;
};

void PrintTo(const EnvelopeCase &c, std::ostream *os) { *os << c.name; }

class Envelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelope, AnswerBecomesResultOrError) {
    const EnvelopeCase &c = GetParam();
    CannedServer canned;
    canned.answer = [&](const standin::HttpRequest &) {
        return standin::HttpResponse{c.status, c.answer, c.contentType};
    };
    testsupport::useLocalServices(canned.port());
    if (c.result) {
        const Json result = testsupport::runTask(ApiService::instance().get(QStringLiteral("/x")));
        EXPECT_EQ(result, testsupport::parse(c.result));
        return;
    }
    try {
        testsupport::runTask(ApiService::instance().get(QStringLiteral("/x")));
        FAIL() << "no error";
    } catch (const HttpException &e) {
        const QString expected =
            QString::fromUtf8(c.errorText)
                .replace(QStringLiteral("PORT"), QString::number(canned.port()));
        EXPECT_EQ(e.text(), expected);
        EXPECT_EQ(e.reason(), QString::fromUtf8(c.reason));
        EXPECT_EQ(e.kind(), HttpErrorKind::unknown);
        EXPECT_EQ(e.statusCode(), c.errorStatus);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ApiService, Envelope,
    ::testing::Values(
        EnvelopeCase{"OkWithNullBody", 200, "application/json",
                     R"({"responseType": "ok", "body": null})", "null", nullptr, 0},
        EnvelopeCase{"OkWithoutBody", 200, "application/json", R"({"responseType": "ok"})", "null",
                     nullptr, 0},
        EnvelopeCase{"OkWithList", 201, "application/json; charset=utf-8",
                     R"({"responseType": "ok", "body": [{"id": 1}, 2]})", R"([{"id": 1}, 2])",
                     nullptr, 0},
        EnvelopeCase{"RefusalText", 200, "application/json",
                     R"({"responseType": "error", "body": "Utente già presente"})", nullptr,
                     "HttpException [unknown]: Utente già presente", 200, "Utente già presente"},
        EnvelopeCase{"RefusalObjectBody", 200, "application/json",
                     R"({"responseType": "error", "body": {"code": 7, "why": "no"}})", nullptr,
                     "HttpException [unknown]: {code: 7, why: no}", 200,
                     "Il servizio locale ha rifiutato la richiesta"},
        EnvelopeCase{"RefusalWithoutBody", 200, "application/json", R"({"responseType": "error"})",
                     nullptr, "HttpException [unknown]: null", 200,
                     "Il servizio locale ha rifiutato la richiesta"},
        EnvelopeCase{"BareArray", 200, "application/json", R"([1, "a", null])", nullptr,
                     "HttpException [unknown]: [1, a, null]", 200,
                     "Risposta non valida dal servizio locale"},
        EnvelopeCase{"JsonTextAsPlainText", 200, "text/plain",
                     R"({"responseType": "ok", "body": 1})", nullptr,
                     R"(HttpException [unknown]: {"responseType": "ok", "body": 1})", 200,
                     "Risposta non valida dal servizio locale"},
        EnvelopeCase{"EmptyAnswer", 200, "application/json", "", nullptr,
                     "HttpException [unknown]: null", 200,
                     "Risposta non valida dal servizio locale"},
        EnvelopeCase{"NotFoundEnvelope", 404, "application/json",
                     R"({"responseType": "error", "body": "Abbonamento non trovato"})", nullptr,
                     "HttpException [unknown]: Abbonamento non trovato", 404,
                     "Abbonamento non trovato"},
        EnvelopeCase{"ErrorStatusWithNullBody", 500, "application/json",
                     R"({"responseType": "error", "body": null})", nullptr,
                     "HttpException [unknown]: Error transferring "
                     "https://127.0.0.1:PORT/x - server replied: Internal Server Error",
                     500, "Il servizio locale ha risposto con un errore (500)"}));

TEST(ApiService, ErrorStatusWithoutEnvelopeTakesTheClientsMessage) {
    CannedServer canned;
    canned.answer = [](const standin::HttpRequest &) {
        return standin::HttpResponse::text("gateway broke", 502);
    };
    testsupport::useLocalServices(canned.port());
    try {
        testsupport::runTask(ApiService::instance().post(QStringLiteral("/sync"), Json::object()));
        FAIL() << "no error";
    } catch (const HttpException &e) {
        EXPECT_EQ(e.statusCode(), 502);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Bad Gateway"))) << e.text().toStdString();
        ASSERT_TRUE(e.answer());
        EXPECT_EQ(e.answer()->data, Json("gateway broke"));
    }
}

TEST(ApiService, ConnectionRefusedTakesTheClientsMessage) {
    testsupport::useLocalServices(testsupport::closedPort());
    try {
        testsupport::runTask(ApiService::instance().get(QStringLiteral("/users?q=null")));
        FAIL() << "no error";
    } catch (const HttpException &e) {
        EXPECT_EQ(e.text(), QStringLiteral("HttpException [unknown]: Connection refused"));
        // Qt's words stay in the text form; the desk reads why in Italian.
        EXPECT_EQ(e.reason(), QStringLiteral("Il servizio locale non risponde"));
        EXPECT_EQ(e.statusCode(), std::nullopt);
    }
}

TEST(ApiService, FailureWithoutAnyMessageIsUnknownError) {
    HttpOutcome outcome;
    outcome.error = QNetworkReply::UnknownNetworkError;
    EXPECT_EQ(ApiService::failureStep(outcome).text(),
              QStringLiteral("HttpException [unknown]: Errore sconosciuto"));
    // An answer without a usable body does not stop the client's message.
    outcome.answer = HttpAnswer{503, testsupport::parse(R"({"responseType": "error"})")};
    outcome.errorString = QStringLiteral("Service Unavailable");
    const HttpException e = ApiService::failureStep(outcome);
    EXPECT_EQ(e.message(), QStringLiteral("Service Unavailable"));
    EXPECT_EQ(e.statusCode(), 503);
}

TEST(ApiService, HostOrPortChangeAppliesToTheNextRequest) {
    testsupport::trustLocalCertificate();
    CannedServer first, second;
    for (CannedServer *s : {&first, &second})
        s->answer = [s](const standin::HttpRequest &) {
            return standin::HttpResponse::json(standin::okEnvelope(int(s->port())));
        };
    auto &api = ApiService::instance();
    api.setHost(QStringLiteral("127.0.0.1"));
    api.setPort(first.port());
    EXPECT_EQ(testsupport::runTask(api.get(QStringLiteral("/a"))), Json(int(first.port())));
    api.setPort(second.port());
    EXPECT_EQ(testsupport::runTask(api.get(QStringLiteral("/b"))), Json(int(second.port())));
    api.setHost(QStringLiteral("localhost"));
    api.setPort(first.port());
    EXPECT_EQ(testsupport::runTask(api.get(QStringLiteral("/c"))), Json(int(first.port())));
    ASSERT_EQ(first.server.requests().size(), 2);
    EXPECT_EQ(first.server.requests()[1].target, "/c");
    ASSERT_EQ(second.server.requests().size(), 1);
    EXPECT_EQ(second.server.requests()[0].target, "/b");
    api.setHost(QStringLiteral("127.0.0.1"));
}

struct HostCase {
    const char *host;
    const char *url; // nullptr: refused
};

void PrintTo(const HostCase &c, std::ostream *os) { *os << '"' << c.host << '"'; }

class HostCheck : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostCheck, OnlyPlainHostsReachTheUrl) {
    const HostCase &c = GetParam();
    auto &api = ApiService::instance();
    api.setHost(QString::fromUtf8(c.host));
    api.setPort(3000);
    if (c.url) {
        EXPECT_EQ(api.url(QStringLiteral("/users?q=null")).toString().toStdString(), c.url);
    } else {
        EXPECT_THROW(api.url(QStringLiteral("/users")), HttpException);
        EXPECT_THROW(api.webSocketUrl(QStringLiteral("/stream/courses")), HttpException);
    }
    api.setHost(QStringLiteral("127.0.0.1"));
}

INSTANTIATE_TEST_SUITE_P(
    ApiService, HostCheck,
    ::testing::Values(HostCase{"127.0.0.1", "https://127.0.0.1:3000/users?q=null"},
                      HostCase{"localhost", "https://localhost:3000/users?q=null"},
                      HostCase{"backend.palestra.lan",
                               "https://backend.palestra.lan:3000/users?q=null"},
                      HostCase{"::1", "https://[::1]:3000/users?q=null"},
                      HostCase{"[fe80::1]", "https://[fe80::1]:3000/users?q=null"},
                      HostCase{"", nullptr}, HostCase{" ", nullptr},
                      HostCase{"127.0.0.1 ", nullptr}, HostCase{"evil.example/x", nullptr},
                      HostCase{"user@127.0.0.1", nullptr}, HostCase{"127.0.0.1:8080", nullptr},
                      HostCase{"host#frag", nullptr}, HostCase{"host?q=1", nullptr},
                      HostCase{"https://127.0.0.1", nullptr}, HostCase{"a b", nullptr},
                      HostCase{"-bad-.lan", nullptr}, HostCase{"[::1]:3000", nullptr}));

TEST(ApiService, BadHostFailsBeforeAnythingIsSent) {
    testsupport::trustLocalCertificate();
    CannedServer canned;
    canned.answer = [](const standin::HttpRequest &) {
        return standin::HttpResponse::json(standin::okEnvelope(nullptr));
    };
    auto &api = ApiService::instance();
    api.setHost(QStringLiteral("127.0.0.1@127.0.0.1"));
    api.setPort(canned.port());
    try {
        testsupport::runTask(api.del(QStringLiteral("/users/1")));
        FAIL() << "no error";
    } catch (const HttpException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1@127.0.0.1")));
    }
    api.setHost(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(canned.server.requests().isEmpty());
}

TEST(ApiService, QueryValuesArePercentEncodedAndAbsentIsNull) {
    struct {
        std::optional<QString> value;
        const char *sent;
    } cases[] = {
        {std::nullopt, "null"},
        {QStringLiteral("Rossi"), "Rossi"},
        {QStringLiteral("De Luca & figli"), "De%20Luca%20%26%20figli"},
        {QStringLiteral("a=b?c#d/e+f"), "a%3Db%3Fc%23d%2Fe%2Bf"},
        {QStringLiteral("Niccolò"), "Niccol%C3%B2"},
        {QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApiService::queryValue(c.value).toStdString(), c.sent);
    EXPECT_EQ(ApiService::queryValue(std::optional<int>()), QStringLiteral("null"));
    EXPECT_EQ(ApiService::queryValue(std::optional<int>(7)), QStringLiteral("7"));
    EXPECT_EQ(ApiService::queryValue(std::optional(DateTime::fromLocal(2024, 5, 1, 9, 30))),
              QStringLiteral("2024-05-01T09%3A30%3A00.000"));
    EXPECT_EQ(ApiService::pathSegment(QStringLiteral("anna.rossi+gym@example.it")),
              QStringLiteral("anna.rossi+gym@example.it"));
    EXPECT_EQ(ApiService::pathSegment(QStringLiteral("a/b?c#d e%")),
              QStringLiteral("a%2Fb%3Fc%23d%20e%25"));
}

} // namespace
