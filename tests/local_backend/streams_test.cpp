#include "tests/support/standins/local_backend_standin.h"

#include "tests/support/async.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/course_repository.h"
#include "velmaro_core/util/errors.h"

#include <QStringList>

using namespace velmaro;
using testsupport::runTask;
using testsupport::waitUntil;

namespace {

// What a listener saw, in order: "list:<names>", "error:<text>", "done".
struct Events {
    QStringList seen;
    bool done = false;

    template <typename T> void listen(ListStream<T> &stream, bool cancelOnError = false) {
        stream.listen(
            [this](QList<T> list) {
                QStringList names;
                for (const T &item : list)
                    names << item.name;
                seen << QStringLiteral("list:") + names.join(u',');
            },
            [this](std::exception_ptr e) { seen << QStringLiteral("error:") + errorText(e); },
            [this] {
                seen << QStringLiteral("done");
                done = true;
            },
            cancelOnError);
    }
    bool waitFor(int count) {
        return waitUntil([&] { return seen.size() >= count; });
    }
};

class CoursesStream : public testsupport::BackendTest {};

TEST_F(CoursesStream, SendsTheListOnConnectAndAfterEveryChange) {
    auto stream = CourseRepository::stream();
    Events events;
    events.listen(*stream);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen.value(0), u"list:Pilates,Yoga");

    Course boxe;
    boxe.name = QStringLiteral("Boxe");
    runTask(CourseRepository::insert({boxe}));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.seen.value(1), u"list:Pilates,Yoga,Boxe");

    runTask(CourseRepository::remove(1));
    ASSERT_TRUE(events.waitFor(3));
    EXPECT_EQ(events.seen.value(2), u"list:Yoga,Boxe");
}

TEST_F(CoursesStream, MalformedMessageIsReportedAndTheStreamGoesOn) {
    auto stream = CourseRepository::stream();
    Events events;
    events.listen(*stream);
    ASSERT_TRUE(events.waitFor(1));

    backend.sendToStreams(QStringLiteral("/stream/courses"), QStringLiteral("{non json"));
    backend.sendToStreams(QStringLiteral("/stream/courses"), QStringLiteral("[{\"name\": 5}]"));
    backend.sendToStreams(QStringLiteral("/stream/courses"), QStringLiteral("[]"));
    backend.sendToStreams(QStringLiteral("/stream/courses"),
                          QStringLiteral("[{\"id\": 9, \"name\": \"Zumba\"}]"));
    ASSERT_TRUE(events.waitFor(5));
    EXPECT_TRUE(events.seen.value(1).startsWith(u"error:FormatException"))
        << events.seen.value(1).toStdString();
    EXPECT_TRUE(events.seen.value(2).startsWith(u"error:FormatException"))
        << events.seen.value(2).toStdString();
    EXPECT_EQ(events.seen.value(3), u"list:"); // an empty array is an empty list
    EXPECT_EQ(events.seen.value(4), u"list:Zumba");
    EXPECT_TRUE(stream->isActive());
}

TEST_F(CoursesStream, ServerClosingEndsTheStream) {
    auto stream = CourseRepository::stream();
    Events events;
    events.listen(*stream);
    ASSERT_TRUE(events.waitFor(1));

    backend.closeStreams(QStringLiteral("/stream/courses"));
    ASSERT_TRUE(waitUntil([&] { return events.done; }));
    EXPECT_EQ(events.seen,
              (QStringList{QStringLiteral("list:Pilates,Yoga"), QStringLiteral("done")}));
    EXPECT_FALSE(stream->isActive());
}

TEST_F(CoursesStream, CancellingClosesTheConnection) {
    auto stream = CourseRepository::stream();
    Events events;
    events.listen(*stream);
    ASSERT_TRUE(events.waitFor(1));
    ASSERT_EQ(backend.openStreams(QStringLiteral("/stream/courses")), 1);

    stream->cancel();
    EXPECT_TRUE(
        waitUntil([&] { return backend.openStreams(QStringLiteral("/stream/courses")) == 0; }));
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(events.done); // a cancelled subscription hears nothing more
}

TEST_F(CoursesStream, ConnectionRefusedIsAnErrorAndEndsTheStream) {
    ApiService::instance().setPort(testsupport::closedPort());
    auto stream = CourseRepository::stream();
    Events events;
    events.listen(*stream);
    ASSERT_TRUE(waitUntil([&] { return events.done; }));
    ASSERT_EQ(events.seen.size(), 2);
    EXPECT_TRUE(events.seen[0].startsWith(u"error:")) << events.seen[0].toStdString();
    EXPECT_EQ(events.seen[1], u"done");
}

TEST_F(CoursesStream, CancelOnErrorStopsAtTheFirstBadMessage) {
    auto stream = CourseRepository::stream();
    Events events;
    events.listen(*stream, /*cancelOnError=*/true);
    ASSERT_TRUE(events.waitFor(1));

    backend.sendToStreams(QStringLiteral("/stream/courses"), QStringLiteral("nope"));
    backend.sendToStreams(QStringLiteral("/stream/courses"), QStringLiteral("[]"));
    ASSERT_TRUE(events.waitFor(2));
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(events.seen.size(), 2);
    EXPECT_TRUE(events.seen[1].startsWith(u"error:"));
    EXPECT_TRUE(
        waitUntil([&] { return backend.openStreams(QStringLiteral("/stream/courses")) == 0; }));
}

// The gate's side of the stand-in: each pushed batch reaches every open
// entries stream as one bare array, with the ids it was stored under.
TEST_F(CoursesStream, PushedEntriesReachTheEntriesStream) {
    const QUrl url = ApiService::instance().webSocketUrl(
        QStringLiteral("/stream/entries?startDate=null&endDate=null"));
    LocalStream stream(url);
    QStringList messages;
    stream.listen([&](const QString &text) { messages << text; }, {}, {});
    ASSERT_TRUE(
        waitUntil([&] { return backend.openStreams(QStringLiteral("/stream/entries")) == 1; }));

    Entry entry;
    entry.userId = 2;
    entry.subscriptionId = 2;
    entry.date = DateTime::fromLocal(2024, 5, 15, 10, 0);
    entry.response = EntryResponse::notValid;
    entry.notEntryReasons = std::vector{EntryRejectionReason::certificatoMedicoScaduto};
    backend.pushEntries({entry});
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));

    const Json message = json::parse(messages[0].toUtf8());
    ASSERT_TRUE(message.is_array());
    ASSERT_EQ(message.size(), 1u);
    const Entry back = Entry::fromJson(message[0]);
    EXPECT_EQ(back.id, 4); // after the three seeded entries
    EXPECT_EQ(back.userId, 2);
    EXPECT_EQ(back.notEntryReasons, entry.notEntryReasons);
}

} // namespace
