#include "tests/outside_input/readers.h"

#include "velmaro_core/util/errors.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// What a reader must make of one bad input: refuse it with the project's own
// error (whose text holds `refusal`), or take it without a fault (empty).
struct BadInput {
    const char *name;
    const char *reader;
    std::function<QByteArray()> input;
    const char *refusal;
};

void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name; }

QByteArray text(const char *s) { return QByteArray(s); }
auto is(const char *s) {
    return [s] { return text(s); };
}

// [[[ ... 1 ... ]]] nested `depth` deep: about 2 bytes a level.
QByteArray nested(int depth) { return QByteArray(depth, '[') + '1' + QByteArray(depth, ']'); }

// A change of the watched table whose row holds `row`.
auto change(const char *row) {
    return [row] {
        return QByteArray(R"({"topic":"realtime:watched","event":"postgres_changes",)"
                          R"("payload":{"ids":[1],"data":{"type":"UPDATE","record":)") +
               row + "}}}";
    };
}

const char *sale(const char *total) {
    static std::string s;
    s = std::string(R"({"id":1,"date":"2024-05-01T10:00:00.000","userId":2,"planId":null,)"
                    R"("total":)") +
        total + R"(,"paymentMethod":"contanti","installmentsEnabled":0,"products":[]})";
    return s.c_str();
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, AreRefusedOrSkippedWithoutAFault) {
    const BadInput &c = GetParam();
    const auto &reader = outside::reader(c.reader);
    const QByteArray input = c.input();
    try {
        reader.read(input);
        EXPECT_STREQ(c.refusal, "") << "taken, though it should be refused";
    } catch (const velmaro::Exception &e) {
        EXPECT_STRNE(c.refusal, "") << "refused: " << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refusal)))
            << e.text().left(300).toStdString();
        EXPECT_LT(e.text().size(), 1000) << "an error message quotes the input at length";
    }
    // Any other exception or a crash fails the test by itself.
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    ::testing::Values(
        // Numbers the parser cannot hold, and parts that are not what they should be,
        // inside a realtime frame: reported and skipped, never out of the slot.
        BadInput{"realtime_number_beyond_a_double", "realtime", change(R"({"id":1e400})"), ""},
        BadInput{"realtime_payload_a_number", "realtime",
                 is(R"({"topic":"realtime:watched","event":"postgres_changes","payload":5})"), ""},
        BadInput{"realtime_payload_a_list", "realtime",
                 is(R"({"topic":"realtime:watched","event":"system","payload":[]})"), ""},
        BadInput{"realtime_join_answer_a_text", "realtime",
                 is(R"({"topic":"realtime:watched","event":"phx_reply","payload":)"
                    R"({"status":"error","response":"x"}})"),
                 ""},
        BadInput{"realtime_row_not_a_campaign", "realtime", change(R"({"id":"x"})"), ""},
        BadInput{"realtime_nested_deep", "realtime", [] { return nested(30000); }, ""},
        BadInput{"json_number_beyond_a_double", "json", is("[1e400]"), "FormatException"},
        // 60 KB nested 30,000 deep: a recursive writer would overflow the stack.
        BadInput{"json_nested_30000_deep", "json", [] { return nested(30000); },
                 "nested deeper than"},
        BadInput{"json_nested_100000_deep", "json", [] { return nested(100000); },
                 "nested deeper than"},
        BadInput{"envelope_nested_deep", "envelope", [] { return nested(30000); }, ""},
        BadInput{"envelope_long_answer_quoted_short", "envelope",
                 [] { return "[" + QByteArray(60000, '7') + "]"; }, ""},
        BadInput{"enum_quoting_a_long_value", "entry",
                 [] {
                     return R"({"userId":1,"subscriptionId":2,"date":"2024-05-01",)"
                            R"("response":[")" +
                            QByteArray(60000, 'a') + R"("]})";
                 },
                 "is not one of the supported values"},
        // Integers out of range are refused, not wrapped onto another record.
        BadInput{"id_beyond_32_bits", "shift",
                 is(R"({"id":4294967297,"courseId":1,"dayOfWeek":1,"start":"10:00",)"
                    R"("end":"11:00","bookable":0})"),
                 "\"id\": 4294967297 is out of range"},
        BadInput{"id_beyond_64_bits", "booking",
                 is(R"({"id":18446744073709551615,"userId":1,"shiftId":1,)"
                    R"("shiftDateTime":"2024-05-01T10:00:00.000","status":"confirmed"})"),
                 "is out of range"},
        BadInput{"id_with_a_fraction", "shift",
                 is(R"({"id":1.5,"courseId":1,"dayOfWeek":1,"start":"10:00","end":"11:00",)"
                    R"("bookable":0})"),
                 "\"id\": expected int"},
        BadInput{"weekday_smallest_int", "shift",
                 is(R"({"courseId":1,"dayOfWeek":-2147483648,"start":"10:00","end":"11:00",)"
                    R"("bookable":0})"),
                 "is not a weekday"},
        BadInput{"weekday_eight", "shift",
                 is(R"({"courseId":1,"dayOfWeek":8,"start":"10:00","end":"11:00","bookable":0})"),
                 "is not a weekday"},
        // A lifetime beyond what Qt's timer can wait, and beyond any integer.
        BadInput{"session_of_thirty_days", "hosted_session_refresh",
                 is(R"({"access_token":"a","refresh_token":"r","expires_in":2592000})"), ""},
        BadInput{"session_lifetime_beyond_an_integer", "hosted_session",
                 is(R"({"access_token":"a","refresh_token":"r","expires_in":1e300})"), ""},
        BadInput{"session_lifetime_negative_huge", "hosted_session_refresh",
                 is(R"({"access_token":"a","refresh_token":"r","expires_in":-9223372036854775807,)"
                    R"("expires_at":9223372036854775807})"),
                 ""},
        // The code of a person whose birth date has no code.
        BadInput{"person_born_before_year_1", "person_code",
                 is(R"({"surname":"Rossi","name":"Mario","gender":"m","place":"H501",)"
                    R"("birthdayUsecs":-70000000000000000})"),
                 "Data di nascita non valida"},
        BadInput{"person_born_after_9999", "person_code",
                 is(R"({"surname":"Rossi","name":"Mario","gender":"f","place":"H501",)"
                    R"("birthdayUsecs":300000000000000000})"),
                 "Data di nascita non valida"},
        // A date the program could write but not read back.
        BadInput{"date_past_year_9999_once_in_utc", "date_time", is("9999-12-31T23:59:59-23:59"),
                 "Invalid date format"},
        BadInput{"date_before_year_1_once_in_utc", "date_time", is("0001-01-01T00:00:00+01:00"),
                 "Invalid date format"},
        BadInput{"date_in_a_record_past_9999", "entry",
                 is(R"({"id":1,"userId":1,"subscriptionId":1,"date":"9999-12-31T23:30:00-01:00",)"
                    R"("response":"ok"})"),
                 "Invalid date format"},
        // Amounts the money formatter cannot write.
        BadInput{"amount_1e19", "sale", [] { return text(sale("1e19")); }, "\"total\""},
        BadInput{"amount_as_text_1e19", "sale", [] { return text(sale("\"1e19\"")); }, "\"total\""},
        BadInput{"price_1e19", "plan",
                 is(R"({"id":1,"courseId":1,"name":"Mensile","description":"","price":-1e19,)"
                    R"("validityDays":30})"),
                 "\"price\""},
        // Preferences files and installation settings that are not what they should be.
        BadInput{"preferences_value_bad_base64", "preferences_file",
                 is(R"({"localIP":{"value":"###","type":"string","encrypted":true}})"), ""},
        BadInput{"preferences_nested_deep", "preferences_file", [] { return nested(30000); }, ""},
        BadInput{"preferences_array", "preferences_file", is("[1,2]"), ""},
        BadInput{"installation_settings_binary", "installation_settings",
                 is("\xff\xfe[\x00pre\x00]\n=\n=="), ""},
        // Tax codes and card lines.
        BadInput{"tax_code_ceased_state", "fiscal_code", is("RSSMRA80A01Z118"), ""},
        BadInput{"tax_code_unknown_state", "fiscal_code", is("RSSMRA80A01Z999"),
                 "Stato estero sconosciuto"},
        BadInput{"card_too_short", "card", is("X"), "testo troppo corto"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
