#include "velmaro_core/models/users_filter.h"

#include "tests/records/record_test_helpers.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace velmaro;
using testsupport::failureOf;
using testsupport::parseJson;
using W = ValidationResponseWarnings;

namespace {

TEST(UsersFilter, DefaultIsClearAndSendsEveryKey) {
    const UsersFilter f;
    EXPECT_TRUE(f.isClear());
    EXPECT_EQ(f.toQueryParameters().toStdString(),
              "courseId=null&hasEmail=false&hasFendra=false&hasPhone=false&hasPublicNote=false&"
              "hasPrivateNote=false&isArchived=false&isFlagged=false&isForceBlocked=false&"
              "idleDays=null&yearsRange=null-null&gender=null&creation=null&"
              "validationResponseWarnings=null");
}

TEST(UsersFilter, QueryValuesArePercentEncoded) {
    UsersFilter f{.name = "Non inviato", .hasEmail = true, .courseId = 3, .gender = "M & F"};
    f.yearsRange = {.lower = 18};
    f.idleDays = 30;
    f.creation = 7;
    f.validationResponseWarnings = {{W::abbonamentoScaduto, W::bloccato}};
    EXPECT_EQ(f.toQueryParameters().toStdString(),
              "courseId=3&hasEmail=true&hasFendra=false&hasPhone=false&hasPublicNote=false&"
              "hasPrivateNote=false&isArchived=false&isFlagged=false&isForceBlocked=false&"
              "idleDays=30&yearsRange=18-null&gender=M%20%26%20F&creation=7&"
              "validationResponseWarnings=abbonamentoScaduto%2Cbloccato");
    f.validationResponseWarnings = std::vector<W>{};
    EXPECT_TRUE(f.toQueryParameters().endsWith(u"&validationResponseWarnings="));
}

TEST(UsersFilter, WritesItsKeysInOrderAndReadsThemBack) {
    UsersFilter f{.name = "Pigri",
                  .hasFendra = true,
                  .hasPrivateNote = true,
                  .isArchived = true,
                  .courseId = 4,
                  .idleDays = 30,
                  .gender = "Femmina",
                  .creation = 2};
    f.yearsRange = {.lower = 18, .upper = 65};
    f.validationResponseWarnings = {{W::iscrizioneScaduta}};
    const Json j = f.toJson();
    EXPECT_EQ(j.dump(), testsupport::compact(R"({"name":"Pigri","hasEmail":false,"hasFendra":true,
        "hasPhone":false,"hasPrivateNote":true,"hasPublicNote":false,"isFlagged":false,
        "isArchived":true,"isForceBlocked":false,"courseId":4,"gender":"Femmina",
        "yearsRange":"18-65","idleDays":30,"creation":2,
        "validationResponseWarnings":["iscrizioneScaduta"]})"));
    const UsersFilter back = UsersFilter::fromJson(j);
    EXPECT_EQ(back.name, f.name);
    EXPECT_EQ(back, f);
    EXPECT_EQ(back.toJson().dump(), j.dump());
}

// Each field set on its own: the filter is no longer clear, differs from the
// default, and survives being saved and read back under its own key.
TEST(UsersFilter, EachFieldCountsOnItsOwn) {
    struct Change {
        const char *key;
        void (*apply)(UsersFilter &);
    } changes[] = {
        {"hasEmail", [](UsersFilter &f) { f.hasEmail = true; }},
        {"hasPhone", [](UsersFilter &f) { f.hasPhone = true; }},
        {"hasFendra", [](UsersFilter &f) { f.hasFendra = true; }},
        {"hasPublicNote", [](UsersFilter &f) { f.hasPublicNote = true; }},
        {"hasPrivateNote", [](UsersFilter &f) { f.hasPrivateNote = true; }},
        {"isArchived", [](UsersFilter &f) { f.isArchived = true; }},
        {"isFlagged", [](UsersFilter &f) { f.isFlagged = true; }},
        {"isForceBlocked", [](UsersFilter &f) { f.isForceBlocked = true; }},
        {"courseId", [](UsersFilter &f) { f.courseId = 1; }},
        {"idleDays", [](UsersFilter &f) { f.idleDays = 30; }},
        {"gender", [](UsersFilter &f) { f.gender = "Maschio"; }},
        {"yearsRange", [](UsersFilter &f) { f.yearsRange.upper = 40; }},
        {"creation", [](UsersFilter &f) { f.creation = 30; }},
        {"validationResponseWarnings",
         [](UsersFilter &f) { f.validationResponseWarnings = std::vector<W>{}; }},
    };
    const UsersFilter clear;
    for (const auto &c : changes) {
        UsersFilter f;
        c.apply(f);
        EXPECT_FALSE(f.isClear()) << c.key;
        EXPECT_NE(f, clear) << c.key;
        const Json j = f.toJson();
        EXPECT_NE(j[c.key], clear.toJson()[c.key]) << c.key;
        UsersFilter back = UsersFilter::fromJson(j);
        if (!f.validationResponseWarnings) back.validationResponseWarnings.reset();
        EXPECT_EQ(back, f) << c.key;
    }
}

TEST(UsersFilter, EqualityIgnoresOnlyTheName) {
    UsersFilter a{.name = "Primo", .hasEmail = true, .courseId = 2};
    UsersFilter b = a;
    b.name = "Secondo";
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<UsersFilter>{}(a), std::hash<UsersFilter>{}(b));
    b.name.reset();
    EXPECT_EQ(std::unordered_set<UsersFilter>({a, b}).size(), 1u);
    b.hasFendra = true;
    EXPECT_NE(a, b);
}

TEST(UsersFilter, ReadingFillsDefaults) {
    struct Case {
        const char *json;
        std::optional<int> lower, upper;
        std::vector<W> warnings;
    } cases[] = {
        {R"({})", {}, {}, {}},
        {R"({"yearsRange":null,"validationResponseWarnings":null})", {}, {}, {}},
        {R"({"yearsRange":"null"})", {}, {}, {}},
        {R"({"yearsRange":"null-null"})", {}, {}, {}},
        {R"({"yearsRange":"18-null"})", 18, {}, {}},
        {R"({"yearsRange":"x-30"})", {}, 30, {}},
        {R"({"yearsRange":"18-65-99"})", 18, 65, {}},
        {R"({"validationResponseWarnings":["bloccato","Bloccato",""]})",
         {},
         {},
         {W::bloccato, W::sconosciuto, W::sconosciuto}},
    };
    for (const auto &c : cases) {
        const UsersFilter f = UsersFilter::fromJson(parseJson(c.json));
        EXPECT_EQ(f.yearsRange.lower, c.lower) << c.json;
        EXPECT_EQ(f.yearsRange.upper, c.upper) << c.json;
        ASSERT_TRUE(f.validationResponseWarnings.has_value()) << c.json;
        EXPECT_EQ(*f.validationResponseWarnings, c.warnings) << c.json;
        EXPECT_FALSE(f.isClear()) << c.json; // an empty warnings list is still a list
        EXPECT_NE(f, UsersFilter{}) << c.json;
    }
}

TEST(UsersFilter, ReadFailures) {
    struct Case {
        const char *json;
        const char *message;
    } cases[] = {
        {R"({"yearsRange":"18"})", "Key \"yearsRange\": expected lower-upper, found \"18\""},
        {R"({"yearsRange":18})", "Key \"yearsRange\": expected String, found int"},
        {R"({"hasEmail":1})", "Key \"hasEmail\": expected bool, found int"},
        {R"({"courseId":"3"})", "Key \"courseId\": expected int, found String"},
        {R"({"validationResponseWarnings":"bloccato"})",
         "Key \"validationResponseWarnings\": expected List, found String"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf([&] { UsersFilter::fromJson(parseJson(c.json)); }), c.message)
            << c.json;
}

} // namespace
