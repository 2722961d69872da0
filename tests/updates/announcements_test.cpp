#include "tests/support/standins/hosted_fixture.h"
#include "velmaro_core/services/updates_manager.h"

using namespace velmaro;
using testsupport::runTask;
using testsupport::waitUntil;

namespace {

const UpdaterConfig updaterConfig{QStringLiteral("versions"), {"/SILENT", "/NORESTART"}};

Json row(int id, const char *createdAt, const char *version, Json target = nullptr) {
    return Json{{"id", id},
                {"createdAt", createdAt},
                {"version", version},
                {"changelog", "Correzioni"},
                {"url", "https://dl.example/setup.exe"},
                {"target", target}};
}

class UpdateAnnouncements : public testsupport::HostedFixture {
protected:
    void SetUp() override {
        HostedFixture::SetUp();
        Json seed;
        // The newest row counts, whatever the order of the ids.
        seed["tables"]["versions"] = Json::array(
            {row(1, "2024-05-02T09:00:00", "2.6.0"), row(2, "2024-05-01T09:00:00", "2.9.0")});
        backend.seed(seed);
        manager.init(*client, updaterConfig);
    }

    void listen(VersionInfoStream &stream) {
        QObject::connect(&stream, &VersionInfoStream::versionChanged,
                         [this](const std::optional<VersionInfo> &v) { events.push_back(v); });
        QObject::connect(&stream, &VersionInfoStream::failed,
                         [this](const QString &m) { failures.push_back(m); });
    }

    void insert(const Json &r) { runTask(client->from("versions").insert(r).execute()); }

    UpdatesManager manager{UpdatesManager::Platform{}};
    std::vector<std::optional<VersionInfo>> events;
    std::vector<QString> failures;
};

TEST_F(UpdateAnnouncements, FollowsTheNewestRow) {
    auto stream = manager.checkForUpdates("2.7.0+1", "gym-1");
    listen(*stream);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_FALSE(events[0]); // the newest announces 2.6.0

    insert(row(3, "2024-05-03T09:00:00", "2.7.0"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_FALSE(events[1]); // the running version

    insert(row(4, "2024-05-04T09:00:00", "2.8.0", "gym-1"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    ASSERT_TRUE(events[2]);
    EXPECT_EQ(events[2]->version.toStdString(), "2.8.0");
    EXPECT_EQ(events[2]->url, QStringLiteral("https://dl.example/setup.exe"));

    insert(row(5, "2024-05-05T09:00:00", "2.9.0", "gym-2"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    EXPECT_FALSE(events[3]); // another gym's
    EXPECT_TRUE(failures.empty());

    bool asked = false;
    for (const auto &r : backend.requests()) {
        if (r.path != "/rest/v1/versions" || r.method != "GET") continue;
        asked = true;
        EXPECT_TRUE(r.query.contains("order=createdAt.desc.nullslast")) << r.query.toStdString();
        EXPECT_TRUE(r.query.contains("limit=1")) << r.query.toStdString();
    }
    EXPECT_TRUE(asked);
}

TEST_F(UpdateAnnouncements, AFailedQueryReachesTheListener) {
    backend.failRequests("GET", "/rest/v1/versions", 503);
    auto stream = manager.checkForUpdates("2.7.0", "gym-1");
    listen(*stream);
    ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
    EXPECT_TRUE(events.empty());
    insert(row(3, "2024-05-03T09:00:00", "3.0.0"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; })); // the stream stays open
    EXPECT_TRUE(events[0]);
}

TEST_F(UpdateAnnouncements, AnUnreadableVersionIsAStreamError) {
    insert(row(3, "2024-05-03T09:00:00", "tre"));
    auto stream = manager.checkForUpdates("2.7.0", "gym-1");
    listen(*stream);
    ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures[0].toStdString(), "Exception: Versione non valida: tre");
    EXPECT_TRUE(events.empty());
}

TEST(UpdatesManagerInit, EveryOperationFailsBeforeInit) {
    UpdatesManager manager{UpdatesManager::Platform{}};
    const std::string message = "UpdatesManager non inizializzato. Chiama init() prima.";
    auto expectRefusal = [&](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message().toStdString(), message);
        }
    };
    expectRefusal([&] { manager.checkForUpdates("2.7.0", "g"); });
    expectRefusal([&] { manager.downloadUpdate("http://127.0.0.1/setup.exe"); });
    expectRefusal([&] { runTask(manager.launchInstaller("/tmp/setup.exe")); });
}

} // namespace
