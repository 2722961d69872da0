#include "quorra_updater/announcement_stream.h"
#include "standin/lib/cloud_documents.h"
#include "tests/support/async.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmaro;
using namespace quorra_updater;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

const QString project = QStringLiteral("palestra-prova");

TEST(AnnouncementStream, ReadsTheInfoCollectionOfTheProjectsDefaultDatabase) {
    EXPECT_EQ(AnnouncementStream::collectionUrl({"https://firestore.googleapis.com", "quorra-1"})
                  .toString(),
              "https://firestore.googleapis.com/v1/projects/quorra-1/databases/(default)/"
              "documents/info");
    // The project id stays one segment of the path.
    EXPECT_EQ(AnnouncementStream::collectionUrl({"http://127.0.0.1:9/", "a/../b?c"})
                  .toString(QUrl::FullyEncoded),
              "http://127.0.0.1:9/v1/projects/a%2F..%2Fb%3Fc/databases/(default)/documents/info");
}

TEST(AnnouncementStream, TheVersionIsTheTextOfTheFirstDocument) {
    const struct {
        const char *name;
        const char *answer;
        std::optional<QString> version;
    } cases[] = {
        {"empty collection", "{}", std::nullopt},
        {"no documents", R"({"documents": []})", std::nullopt},
        {"first of two",
         R"({"documents": [{"name": "a", "fields": {"version": {"stringValue": "1.4.0"}}},
                           {"name": "b", "fields": {"version": {"stringValue": "9.9.9"}}}]})",
         QString("1.4.0")},
        {"no fields", R"({"documents": [{"name": "a"}]})", std::nullopt},
        {"no version", R"({"documents": [{"fields": {"other": {"stringValue": "1"}}}]})",
         std::nullopt},
        {"not a text", R"({"documents": [{"fields": {"version": {"integerValue": "2"}}}]})",
         std::nullopt},
        {"line end kept", R"({"documents": [{"fields": {"version": {"stringValue": "1.4.0\n"}}}]})",
         QString("1.4.0\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnnouncementStream::announcement(json::parse(std::string_view(c.answer))).version,
                  c.version)
            << c.name;
    for (const char *bad : {"[]", R"({"documents": {}})", R"({"documents": [3]})"})
        EXPECT_THROW(AnnouncementStream::announcement(json::parse(std::string_view(bad))),
                     JsonError)
            << bad;
}

class AnnouncementPolling : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(cloud.listen(), 0);
        cloud.setText("info", "quorra", "version", "1.0.0");
    }
    void start(const QString &projectId = project) {
        stream = std::make_unique<AnnouncementStream>(
            &network, AnnouncementStream::Source{cloud.url(), projectId},
            std::chrono::milliseconds(50));
        QObject::connect(stream.get(), &AnnouncementStream::delivered,
                         [this](const Announcement &a) { deliveries.push_back(a.version); });
        QObject::connect(stream.get(), &AnnouncementStream::failed,
                         [this](const QString &e) { failures << e; });
        stream->start();
    }
    // Waits for several more reads than `count`, so that a missing change shows.
    void pollsPass(int count = 4) {
        const int until = cloud.requestCount() + count;
        ASSERT_TRUE(waitUntil([&] { return cloud.requestCount() >= until; }));
    }

    standin::CloudDocuments cloud{project};
    QNetworkAccessManager network;
    std::unique_ptr<AnnouncementStream> stream;
    std::vector<std::optional<QString>> deliveries;
    QStringList failures;
};

TEST_F(AnnouncementPolling, DeliversAtStartAndAgainOnlyWhenTheCollectionChanges) {
    start();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0], QString("1.0.0"));
    pollsPass();
    EXPECT_EQ(deliveries.size(), 1u);

    cloud.setText("info", "quorra", "version", "1.1.0");
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    EXPECT_EQ(deliveries[1], QString("1.1.0"));

    // Any change of the documents is a delivery, as a listener gives, even
    // with the same version.
    cloud.setText("info", "quorra", "notes", "correzioni");
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 3; }));
    EXPECT_EQ(deliveries[2], QString("1.1.0"));

    cloud.removeDocument("info", "quorra");
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 4; }));
    EXPECT_EQ(deliveries[3], std::nullopt);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(AnnouncementPolling, AFailedReadIsReportedAndTheNextOneDeliversAgain) {
    cloud.failWith(503);
    start();
    ASSERT_TRUE(waitUntil([&] { return failures.size() >= 2; }));
    EXPECT_TRUE(failures[0].contains("503")) << failures[0].toStdString();
    EXPECT_TRUE(deliveries.empty());

    cloud.failWith(0);
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0], QString("1.0.0"));
}

TEST_F(AnnouncementPolling, AnotherProjectIsAFailureNotAnEmptyAnnouncement) {
    start("altro-progetto");
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(failures[0].contains("404")) << failures[0].toStdString();
    pollsPass();
    EXPECT_TRUE(deliveries.empty());
}

} // namespace
