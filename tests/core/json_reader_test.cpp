#include "velmaro_core/models/user.h"
#include "velmaro_core/repositories/record_io.h"
#include "velmaro_core/util/json_reader.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace velmaro;

namespace {

// What the fast reader makes of a text: the value as Json, or none when it
// leaves the text to the ordinary reading.
std::optional<Json> fastRead(QByteArray text, json::Shape shape = json::Shape::bare) {
    std::optional<Json> out;
    if (!json::readValue(text, shape, [&](const json::View &v) { out = json::toJson(v); }))
        return std::nullopt;
    return out;
}

std::optional<std::string> ordinaryDump(const QByteArray &text) {
    try {
        return json::parse(text).dump();
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

QByteArray nested(int depth) { return QByteArray(depth, '[') + '1' + QByteArray(depth, ']'); }

struct Text {
    const char *name;
    QByteArray text;
    bool taken; // by the fast reader; else left to the ordinary one
};
void PrintTo(const Text &c, std::ostream *os) { *os << c.name; }

class FastReader : public ::testing::TestWithParam<Text> {};

// The fast reader gives exactly the ordinary parser's value, or leaves the
// text: it never takes what the ordinary reading refuses or reads otherwise.
TEST_P(FastReader, ReadsAsTheOrdinaryParserOrLeavesTheText) {
    const Text &c = GetParam();
    const std::optional<Json> fast = fastRead(c.text);
    EXPECT_EQ(fast.has_value(), c.taken);
    if (fast) {
        EXPECT_EQ(std::optional(fast->dump()), ordinaryDump(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FastReader,
    ::testing::Values(
        Text{"every_kind",
             R"({"s":"caff\u00e8 \"x\"\n","i":-5,"u":18446744073709551615,"f":2.5,"w":5.0,)"
             R"("e":1e5,"t":true,"n":null,"a":[1,[],{}],"o":{"k":"v"}})",
             true},
        Text{"key_given_twice_keeps_its_place_and_last_value", R"({"a":1,"b":2,"a":{"c":3}})",
             true},
        Text{"escaped_key", R"({"\u0062ody":1})", true},
        Text{"nul_in_a_text", R"(["a\u0000b"])", true}, Text{"minus_zero", "[-0,-0.0]", true},
        Text{"surrogate_pair", R"(["\ud83d\ude00"])", true},
        Text{"nested_256_deep", nested(256), true}, Text{"blanks_around", " \n[1]\t ", true},
        Text{"19_digits_or_more",
             "[-9222232352032.520368,-2.184467440737095516165,0.18446744073709551616,"
             "1234567890123456789.5,"
             "-0.18446744073709551616e3,100000000000000000000.0,0.1844674407370955161]",
             true},
        // Left to the ordinary reading, which takes them:
        Text{"integer_beyond_64_bits", "[18446744073709551616]", false},
        Text{"byte_order_mark", "\xEF\xBB\xBF[1]", false}, Text{"bare_number", "5", false},
        // ... or refuses them.
        Text{"nested_257_deep", nested(257), false},
        Text{"number_beyond_a_double", "[1e400]", false},
        Text{"text_after_the_value", "[1] x", false}, Text{"second_value", "{\"a\":1}}", false},
        Text{"comma_before_the_end", "[1,]", false}, Text{"missing_colon", R"({"a" 1})", false},
        Text{"lone_surrogate", R"(["\ud800"])", false},
        Text{"control_character", "[\"a\x01\"]", false}, Text{"bad_utf8", "[\"\xff\"]", false},
        Text{"cut_literal", "[tru]", false}, Text{"long_literal", "[nulll]", false},
        Text{"leading_zero", "[01]", false},
        Text{"unknown_key_holds_bad_syntax", R"({"id":1,"x":[1 2]})", false},
        Text{"empty", "", false}),
    [](const auto &row) { return std::string(row.param.name); });

// Three members as the backend writes them, the second with every key.
const QByteArray members =
    R"([{"id":1,"name":"Giulia","surname":"D'Angelo","birthday":"1990-04-01T00:00:00.000",)"
    R"("zipCode":100,"creation":"2024-05-01T10:30:00.000Z","flagged":0,"email":null},)"
    R"({"id":2,"name":"Zoë","surname":"Rossi","birthday":"1985-12-31T00:00:00.000",)"
    R"("birthdayCity":"Roma","gender":"Femmina","address":"Via \"Po\" 3","fiscalCode":"X",)"
    R"("city":"Roma","job":"","zipCode":184,"province":"RM","phone":"3331234567",)"
    R"("phone2":"06123","phone2Type":"casa","phone3":null,"phone3Type":null,)"
    R"("email":"zoe@example.it","privateNote":"a\nb","publicNote":"","subscriptionExpiration":)"
    R"("2025-01-31T00:00:00.000","affiliationExpiration":"2025-01-31T00:00:00.000",)"
    R"("medicalCertificateExpiration":null,"imagePath":"users/2/image.jpg",)"
    R"("medicalDocumentPath":null,"affiliationDocumentPath":null,"subscriptionDocumentPath":)"
    R"(null,"flagged":1,"archived":0,"fendra":1,"forceBlock":0,"creation":)"
    R"("2019-06-01T09:00:00.000","extra":{"ignored":[1,2]}},)"
    R"({"surname":"Bianchi","id":3,"name":"Luca"}])";

std::vector<std::string> written(const QList<User> &users) {
    std::vector<std::string> out;
    for (const User &u : users)
        out.push_back(u.toJson().dump());
    return out;
}

TEST(FastRecords, ListsReadAsTheOrdinaryReaderReadsThem) {
    const std::vector<std::string> ordinary =
        written(records::listFrom<User>(json::parse(members)));
    QByteArray text = members;
    std::size_t announced = 0;
    QList<User> fast;
    ASSERT_TRUE(json::readItems(
        text, json::Shape::bare, [&](std::size_t n) { announced = n; },
        [&](const json::View &item) { fast.push_back(User::fromJson(item)); }));
    EXPECT_EQ(announced, 3u);
    EXPECT_EQ(written(fast), ordinary);
    EXPECT_EQ(text, members) << "the text is given back as it was";
    EXPECT_EQ(written(records::listFromText<User>(members)), ordinary);

    const QByteArray answer = R"({"responseType":"ok","body":)" + members + "}";
    EXPECT_EQ(written(records::listFromAnswer<User>({200, "application/json", answer})), ordinary);
}

std::string errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.text().toStdString();
    }
    return "no error";
}

// Whatever the fast reader leaves or fails on is read the ordinary way, so
// the errors are the ordinary ones, word for word.
TEST(FastRecords, FailuresAreTheOrdinaryOnes) {
    struct Case {
        const char *text;
        std::string error;
    } cases[] = {
        {R"([{"id":1},{"id":2,"zipCode":"00100"}])",
         R"(FormatException: Key "zipCode": expected int, found String)"},
        {R"([{"id":1},7])", R"(FormatException: Key "id": expected Map, found int)"},
        {R"({"id":1})", "FormatException: Expected a list, found Map"},
        {"[{\"id\":4294967296}]", R"(FormatException: Key "id": 4294967296 is out of range)"},
    };
    for (const auto &c : cases) {
        const QByteArray text(c.text);
        EXPECT_EQ(errorOf([&] { records::listFromText<User>(text); }), c.error) << c.text;
        EXPECT_EQ(errorOf([&] { records::listFrom<User>(json::parse(text)); }), c.error);
    }
    // The envelope's own errors, as the answer step gives them.
    for (const char *answer :
         {R"({"responseType":"error","body":"Utente non trovato"})",
          R"({"body":[{"id":1}],"responseType":"ko"})", R"({"responseType":"ok"})",
          R"({"responseType":"ok","body":[],"responseType":"error"})", "[1", "[]"}) {
        const RawAnswer raw{200, "application/json", answer};
        EXPECT_EQ(errorOf([&] { records::listFromAnswer<User>(raw); }),
                  errorOf([&] { records::listFrom<User>(ApiService::successStep(raw.decoded())); }))
            << answer;
    }
}

// The envelope's shape the fast reader takes; the others it leaves.
TEST(FastRecords, EnvelopeShapes) {
    struct Case {
        const char *text;
        bool taken;
    } cases[] = {
        {R"({"responseType":"ok","body":[{"id":1}]})", true},
        {R"({"responseType":"ok","message":{"x":[]},"body":[]})", true},
        {R"({"body":[{"id":1}],"responseType":"ok"})", false},
        {R"({"responseType":"ok","body":[],"body":[{"id":1}]})", false},
        {R"({"responseType":"ok","body":null})", false},
        {R"({"responseType":"error","body":[]})", false},
    };
    for (const auto &c : cases) {
        QByteArray text(c.text);
        EXPECT_EQ(json::readItems(
                      text, json::Shape::envelope, [](std::size_t) {}, [](const json::View &) {}),
                  c.taken)
            << c.text;
    }
}

} // namespace
