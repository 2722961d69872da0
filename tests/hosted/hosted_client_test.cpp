#include "tests/support/standins/hosted_fixture.h"

#include "velmaro_core/hosted/hosted_error.h"
#include "velmaro_core/hosted/hosted_table_stream.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace velmaro;
using testsupport::runTask;
using testsupport::waitUntil;

namespace {

class HostedClient : public testsupport::HostedFixture {
protected:
    void SetUp() override {
        HostedFixture::SetUp();
        backend.seed(Json::parse(R"({"tables": {
            "notes": [{"id": 1, "text": "uno", "gymId": "g1"},
                      {"id": 2, "text": "due", "gymId": "g1"},
                      {"id": 3, "text": "tre", "gymId": "g2"}]}})"));
    }

    std::string errorOf(QCoro::Task<Json> task) {
        try {
            runTask(std::move(task));
        } catch (const HostedError &e) {
            return std::to_string(e.status()) + " " + e.code().toStdString() + " " +
                   e.message().toStdString();
        }
        return "no error";
    }
};

TEST_F(HostedClient, KeyAndTokenHeaders) {
    runTask(client->from("notes").select().execute());
    signIn();
    runTask(client->from("notes").select().execute());
    const auto &r = backend.requests();
    ASSERT_EQ(r.size(), 3u); // select, sign-in, select
    EXPECT_EQ(r[0].header("apikey"), QByteArray(testsupport::hostedAnonKey));
    EXPECT_EQ(r[0].header("Authorization"), "Bearer " + QByteArray(testsupport::hostedAnonKey));
    EXPECT_EQ(r[1].path.toStdString(), "/auth/v1/token");
    EXPECT_EQ(r[1].query.toStdString(), "grant_type=password");
    EXPECT_EQ(r[2].header("apikey"), QByteArray(testsupport::hostedAnonKey));
    EXPECT_EQ(r[2].header("Authorization"),
              "Bearer " + client->auth().session()->accessToken.toUtf8());
}

TEST_F(HostedClient, SingleRowAndItsErrors) {
    const Json one = runTask(client->from("notes").select("text").eq("id", 2).single());
    EXPECT_EQ(one, Json::parse(R"({"text": "due"})"));
    EXPECT_EQ(errorOf(client->from("notes").select().eq("id", 9).single()),
              "406 PGRST116 JSON object requested, multiple (or no) rows returned");
    EXPECT_EQ(errorOf(client->from("notes").select().eq("gymId", "g1").single()),
              "406 PGRST116 JSON object requested, multiple (or no) rows returned");

    EXPECT_EQ(runTask(client->from("notes").select().eq("id", 9).maybeSingle()), std::nullopt);
    try {
        runTask(client->from("notes").select().eq("gymId", "g1").maybeSingle());
        ADD_FAILURE() << "two rows were taken for one";
    } catch (const HostedError &e) {
        EXPECT_EQ(e.code().toStdString(), "PGRST116");
    }
}

TEST_F(HostedClient, WritesAndErrorsOfTheService) {
    const Json stored =
        runTask(client->from("notes").insert(Json{{"text", "quattro"}}).select().single());
    EXPECT_EQ(stored["id"], 4);
    runTask(client->from("notes").update(Json{{"text", "UNO"}}).eq("id", 1).execute());
    runTask(client->from("notes").remove().eq("gymId", "g2").execute());
    const Json rows =
        runTask(client->from("notes").select("id, text").order("id", true, false).execute());
    EXPECT_EQ(rows, Json::parse(R"([{"id": 1, "text": "UNO"}, {"id": 2, "text": "due"},
                                   {"id": 4, "text": "quattro"}])"));
    EXPECT_EQ(errorOf(client->from("missing").select().execute()),
              "404 42P01 relation \"public.missing\" does not exist");
    EXPECT_EQ(
        errorOf(client->rpc("noSuchProcedure", Json::object())),
        "404 PGRST202 Could not find the function public.noSuchProcedure in the schema cache");
}

TEST_F(HostedClient, NoAnswerIsAnError) {
    HostedBackendConfig c = config();
    c.url = "http://127.0.0.1:1";
    HostedBackendClient offline(c, &network);
    try {
        runTask(offline.from("notes").select().execute());
        ADD_FAILURE() << "no error";
    } catch (const HostedError &e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_F(HostedClient, RequestsWithoutThePublicKeyAreRefused) {
    for (const QByteArray &key : {QByteArray(), QByteArray("another-key")}) {
        QNetworkRequest r(QUrl(backend.url() + "/rest/v1/notes?select=*"));
        if (!key.isEmpty()) r.setRawHeader("apikey", key);
        QNetworkReply *reply = network.get(r);
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        reply->deleteLater();
    }
}

TEST_F(HostedClient, ServerFunctionGivesStatusAndData) {
    signIn();
    const auto ok = runTask(client->invoke("send-notification", Json{{"email", "a@b.it"}}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.data, Json::parse(R"({"success": true})"));
    backend.setFunctionAnswer("send-notification", 500, Json{{"error", "no token"}});
    const auto refused = runTask(client->invoke("send-notification", Json{{"email", "c@d.it"}}));
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.data, Json::parse(R"({"error": "no token"})"));

    ASSERT_EQ(backend.functionCalls().size(), 2u);
    EXPECT_EQ(backend.functionCalls()[0].name.toStdString(), "send-notification");
    EXPECT_EQ(backend.functionCalls()[0].body, Json::parse(R"({"email": "a@b.it"})"));
    EXPECT_EQ(backend.functionCalls()[0].bearer, client->auth().session()->accessToken);
}

TEST_F(HostedClient, TableStreamDeliversAtOpenAndAfterEachChange) {
    std::vector<Json> seen;
    HostedTableStream stream(client.get(),
                             client->from("notes").select("id").order("id", false, false).limit(1));
    QObject::connect(&stream, &HostedTableStream::rowsChanged,
                     [&](const Json &rows) { seen.push_back(rows); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], Json::parse(R"([{"id": 3}])"));
    runTask(client->from("notes").insert(Json{{"text", "cinque"}}).execute());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], Json::parse(R"([{"id": 4}])"));
}

} // namespace
