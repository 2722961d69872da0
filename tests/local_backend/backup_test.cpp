#include "tests/support/standins/local_services.h"

#include "standin/lib/backup_service.h"
#include "tests/support/async.h"
#include "velmaro_core/local/backup_api_service.h"
#include "velmaro_core/repositories/backup_repository.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::trustLocalCertificate();
        service.seed(testsupport::parse(R"({"backupSchedule": [
            {"id": "a1", "dayOfWeek": 1, "start": "23:00"},
            {"id": "b2", "dayOfWeek": 4, "start": "07:30"}]})"));
        ASSERT_NE(service.start(testsupport::trustedCertificate().certificate,
                                testsupport::trustedCertificate().key),
                  0);
        BackupApiService::instance().setAddressForTesting(QStringLiteral("127.0.0.1"),
                                                          service.port());
    }
    void pointAt(quint16 port) {
        BackupApiService::instance().setAddressForTesting(QStringLiteral("127.0.0.1"), port);
    }
    standin::BackupService service;
};

QString failureOf(const std::function<void()> &run) {
    try {
        run();
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QStringLiteral("no error");
}

TEST_F(Backup, EveryOperationWithItsRequest) {
    EXPECT_TRUE(testsupport::runTask(BackupRepository::backup()));
    EXPECT_EQ(service.backups().size(), 1);

    const QList<BackupShift> listed = testsupport::runTask(BackupRepository::list());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].toString(), QStringLiteral("{id: b2, dayOfWeek: 4, start: 07:30}"));

    // A shift made without an id carries a fresh UUID, sent and given back.
    const BackupShift fresh{.dayOfWeek = 6, .start = TimeOfDay(2, 5)};
    EXPECT_EQ(fresh.id.size(), 36);
    EXPECT_NE(fresh.id, BackupShift{}.id);
    const BackupShift scheduled = testsupport::runTask(BackupRepository::schedule(fresh));
    EXPECT_EQ(scheduled.id, fresh.id);

    const BackupShift moved{.id = QStringLiteral("a1"), .dayOfWeek = 2, .start = TimeOfDay(22, 0)};
    EXPECT_EQ(testsupport::runTask(BackupRepository::update(moved)).start, TimeOfDay(22, 0));
    EXPECT_TRUE(testsupport::runTask(BackupRepository::remove(QStringLiteral("b2"))));

    const auto &seen = service.requests();
    ASSERT_EQ(seen.size(), 5);
    const struct {
        const char *method, *target;
        std::string body;
    } expected[] = {
        {"POST", "/backup", ""},
        {"GET", "/backup", ""},
        {"POST", "/backup/schedule",
         R"({"id":")" + fresh.id.toStdString() + R"(","dayOfWeek":6,"start":"02:05"})"},
        {"PUT", "/backup/a1", R"({"id":"a1","dayOfWeek":2,"start":"22:00"})"},
        {"DELETE", "/backup/b2", ""},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seen[i].method, expected[i].method);
        EXPECT_EQ(seen[i].target, expected[i].target);
        EXPECT_EQ(seen[i].body.toStdString(), expected[i].body);
    }
    EXPECT_EQ(service.schedule().dump(), R"([{"id":"a1","dayOfWeek":2,"start":"22:00"},)"
                                         R"({"id":")" +
                                             fresh.id.toStdString() +
                                             R"(","dayOfWeek":6,"start":"02:05"}])");
}

TEST_F(Backup, RefusalIsTheDecodedAnswer) {
    const QString text = failureOf([] { testsupport::runTask(BackupRepository::remove("zz")); });
    EXPECT_EQ(text, QStringLiteral("{responseType: error, body: Orario di backup non trovato}"));
}

TEST_F(Backup, UpdateWithoutIdFailsWithoutARequest) {
    const BackupShift noId{.id = QString(), .dayOfWeek = 1, .start = TimeOfDay(1, 0)};
    EXPECT_EQ(failureOf([&] { testsupport::runTask(BackupRepository::update(noId)); }),
              QStringLiteral("Exception: Cannot update backup shift without ID"));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(Backup, AnInvalidStartFailsTheWholeList) {
    service.seed(testsupport::parse(R"({"backupSchedule": [
        {"id": "a1", "dayOfWeek": 1, "start": "23:00"},
        {"id": "x", "dayOfWeek": 1, "start": "25:00"}]})"));
    EXPECT_EQ(failureOf([] { testsupport::runTask(BackupRepository::list()); }),
              QStringLiteral("Exception: L'ora deve essere tra 0 e 23"));
}

struct AnswerCase {
    const char *name;
    int status;
    const char *contentType;
    const char *answer;
    const char *failure; // nullptr: backup() succeeds
};

void PrintTo(const AnswerCase &c, std::ostream *os) { *os << c.name; }

class BackupAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(BackupAnswers, EnvelopeIsCheckedByTheRepository) {
    const AnswerCase &c = GetParam();
    testsupport::trustLocalCertificate();
    testsupport::CannedServer canned;
    canned.answer = [&](const standin::HttpRequest &) {
        return standin::HttpResponse{c.status, c.answer, c.contentType};
    };
    BackupApiService::instance().setAddressForTesting(QStringLiteral("127.0.0.1"), canned.port());
    const QString text = failureOf([] { testsupport::runTask(BackupRepository::backup()); });
    const QString expected = QString::fromUtf8(c.failure ? c.failure : "no error")
                                 .replace(QStringLiteral("PORT"), QString::number(canned.port()));
    EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    BackupRepository, BackupAnswers,
    ::testing::Values(
        AnswerCase{"OkNullBody", 200, "application/json", R"({"responseType":"ok","body":null})",
                   nullptr},
        AnswerCase{"Refusal", 200, "application/json",
                   R"({"responseType":"busy","body":"Backup in corso"})",
                   "{responseType: busy, body: Backup in corso}"},
        AnswerCase{"TextAnswer", 200, "text/plain", "fatto",
                   "FormatException: Key \"responseType\": expected Map, found String"},
        AnswerCase{"ListAnswer", 200, "application/json", "[]",
                   "FormatException: Key \"responseType\": expected Map, found List"},
        AnswerCase{"EmptyAnswer", 200, "application/json", "",
                   "FormatException: Key \"responseType\": expected Map, found Null"},
        // Error statuses keep the client's own error, envelope or not.
        AnswerCase{"ServerError", 500, "application/json",
                   R"({"responseType":"error","body":"disco pieno"})",
                   "HttpException [badResponse]: Error transferring "
                   "https://127.0.0.1:PORT/backup - server replied: Internal Server Error"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BackupShift, SameIdIsTheSameShift) {
    const BackupShift a{.id = QStringLiteral("s"), .dayOfWeek = 1, .start = TimeOfDay(9, 0)};
    const BackupShift b{.id = QStringLiteral("s"), .dayOfWeek = 7, .start = TimeOfDay(21, 30)};
    const BackupShift c{.id = QStringLiteral("t"), .dayOfWeek = 1, .start = TimeOfDay(9, 0)};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(BackupShift::fromJson(b.toJson()).toJson(), b.toJson());
}

} // namespace
