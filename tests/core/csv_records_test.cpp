#include "velmaro_core/models/user.h"
#include "velmaro_core/util/csv.h"
#include "velmaro_core/util/json_records.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velmaro;

namespace {

QByteArray viaJson(const QList<User> &users) {
    QList<Json> rows;
    for (const User &u : users)
        rows << u.toJson();
    return csv::fromRows(rows);
}

// Members whose fields test the writing: quotes, line breaks, a text in date
// form, a lone surrogate, dates in local time and in UTC, and absent fields.
QList<User> members() {
    User full;
    full.id = 7;
    full.name = QStringLiteral("Zoë \"la rossa\"");
    full.surname = QStringLiteral("D'Angelo, Neri");
    full.birthday = DateTime::fromLocal(1990, 4, 1);
    full.birthdayCity = QStringLiteral("Roma");
    full.job = QStringLiteral("2024-01-31T10:20:30.000"); // a text in date form is a date
    full.address = QStringLiteral("Via Po 3\nscala B");
    full.zipCode = 184;
    full.phone = QStringLiteral("3331234567");
    full.privateNote = QString(QChar(0xd800)) + QStringLiteral("x"); // not valid UTF-16
    full.publicNote = QStringLiteral("😀");
    full.subscriptionExpiration = DateTime::fromUtc(2025, 1, 31, 23, 30);
    full.creation = DateTime::fromLocal(2024, 3, 31, 2, 30, 15, 123, 456);
    full.flagged = 1;
    full.archived = 0;
    User empty;
    User few;
    few.id = -3;
    few.name = QString();
    few.surname = QStringLiteral("");
    // Texts that start like a formula, in date form but no date, and with
    // letters beyond ASCII where the formula and date rules look.
    User texts;
    texts.name = QStringLiteral("=SUM(A1)");
    texts.surname = QStringLiteral("-5");
    texts.job = QStringLiteral("@x");
    texts.address = QStringLiteral("+39 \"a\"");
    texts.birthdayCity = QStringLiteral("2024-13-01");
    texts.fiscalCode = QStringLiteral("=è");
    texts.city = QStringLiteral("Città");
    texts.province = QStringLiteral("è024-01-31");
    texts.email = QStringLiteral("2024-01-31");
    return {full, empty, few, texts};
}

TEST(CsvFromRecords, WritesTheBytesOfTheirJsonMaps) {
    const QList<User> users = members();
    EXPECT_EQ(csv::fromRecords(users), viaJson(users));
    QList<std::shared_ptr<User>> held;
    for (const User &u : users)
        held << std::make_shared<User>(u);
    EXPECT_EQ(csv::fromRecords(held), viaJson(users));
    EXPECT_THROW(csv::fromRecords(QList<User>()), Exception);
}

// A record whose keys change from one to the next (a key written only when
// set): the lines that leave the header's keys are written from the map.
struct Sparse {
    std::optional<int> id;
    std::optional<QString> name;
    template <typename Writer> void putFields(Writer &w) const {
        if (id) w.put("id", id);
        w.put("name", name);
    }
    Json toJson() const {
        json::ObjectWriter w(2);
        putFields(w);
        return w.take();
    }
};

TEST(CsvFromRecords, LinesWithOtherKeysAsFromTheirMaps) {
    const QList<Sparse> records = {
        {1, QStringLiteral("a")}, {std::nullopt, QStringLiteral("b")}, {3, std::nullopt}};
    QList<Json> rows;
    for (const Sparse &r : records)
        rows << r.toJson();
    EXPECT_EQ(csv::fromRecords(records), csv::fromRows(rows));
    EXPECT_EQ(csv::fromRecords(records), QByteArray("id,name\n\"1\",\"a\"\n\"null\",\"b\"\n"
                                                    "\"3\",\"null\"\n"));
}

} // namespace
