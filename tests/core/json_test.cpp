#include "velmaro_core/util/json.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace velmaro {
VELMARO_ENUM(Colour, red, green, blue)
}

namespace {

Json obj(const char *text) { return json::parse(std::string_view(text)); }

std::string failure(const std::function<void()> &f) {
    try {
        f();
    } catch (const JsonError &e) {
        return e.message().toStdString();
    }
    return "no error";
}

TEST(JsonRead, RequiredAndOptionalFields) {
    const Json j = obj(R"({"n": 5, "d": 5, "f": 2.5, "s": "x", "b": true, "z": null,
                           "when": "2024-05-01", "list": [1, 2]})");
    EXPECT_EQ(json::required<int>(j, "n"), 5);
    EXPECT_EQ(json::required<double>(j, "d"), 5.0); // an integer number is a double too
    EXPECT_EQ(json::required<double>(j, "f"), 2.5);
    EXPECT_EQ(json::required<QString>(j, "s"), QStringLiteral("x"));
    EXPECT_TRUE(json::required<bool>(j, "b"));
    EXPECT_EQ(json::optional<int>(j, "z"), std::nullopt);
    EXPECT_EQ(json::optional<int>(j, "absent"), std::nullopt);
    EXPECT_EQ(json::required<DateTime>(j, "when"), DateTime::fromLocal(2024, 5, 1));
    EXPECT_EQ(json::required<std::vector<int>>(j, "list"), (std::vector<int>{1, 2}));
}

TEST(JsonRead, FailuresNameTheKey) {
    const Json j = obj(R"({"zipCode": "00100", "f": 2.5, "z": null, "when": "01/05/2024"})");
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { json::required<int>(j, "id"); }, "Missing required key \"id\""},
        {[&] { json::required<int>(j, "z"); }, "Missing required key \"z\""},
        {[&] { json::required<int>(j, "zipCode"); }, "Key \"zipCode\": expected int, found String"},
        {[&] { json::optional<int>(j, "zipCode"); }, "Key \"zipCode\": expected int, found String"},
        {[&] { json::required<int>(j, "f"); }, "Key \"f\": expected int, found double"},
        {[&] { json::optional<DateTime>(j, "when"); }, "Invalid date format 01/05/2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure(c.read), c.message);
}

TEST(JsonRead, EnumsByValueName) {
    const Json j = obj(R"({"a": "green", "b": "Green", "c": 3, "l": ["red", "pink"], "n": null,
                           "ln": ["red", null]})");
    EXPECT_EQ(json::required<Colour>(j, "a"), Colour::green);
    const std::string list = "red, green, blue";
    EXPECT_EQ(failure([&] { json::required<Colour>(j, "b"); }),
              "`Green` is not one of the supported values: " + list);
    EXPECT_EQ(failure([&] { json::required<Colour>(j, "c"); }),
              "`3` is not one of the supported values: " + list);
    EXPECT_EQ(failure([&] { json::required<Colour>(j, "n"); }),
              "A value must be provided. Supported values: " + list);
    EXPECT_EQ(failure([&] { json::required<Colour>(j, "missing"); }),
              "A value must be provided. Supported values: " + list);
    EXPECT_EQ(failure([&] { json::optional<std::vector<Colour>>(j, "l"); }),
              "`pink` is not one of the supported values: " + list);
    EXPECT_EQ(failure([&] { json::optional<std::vector<Colour>>(j, "ln"); }),
              "A value must be provided. Supported values: " + list);
    EXPECT_EQ(json::optional<Colour>(j, "n"), std::nullopt);
    EXPECT_EQ(enumName(Colour::blue), QStringLiteral("blue"));
}

TEST(JsonText, TextFormOfMaps) {
    struct Case {
        const char *json;
        const char *text;
    } cases[] = {
        {R"({"id": 1, "name": "Anna", "note": null})", "{id: 1, name: Anna, note: null}"},
        {R"({"price": 50.0, "x": 0.1, "list": [1, "a", null], "m": {"k": true}})",
         "{price: 50.0, x: 0.1, list: [1, a, null], m: {k: true}}"},
        {R"({})", "{}"},
        {R"({"big": 1e21, "tiny": 1.5e-7, "neg": -2.0})", "{big: 1e+21, tiny: 1.5e-7, neg: -2.0}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(json::textForm(obj(c.json)).toStdString(), c.text);
}

TEST(JsonWrite, OptionalsAndDates) {
    std::optional<QString> none;
    std::optional<DateTime> when = DateTime::fromLocal(2024, 5, 1, 9, 30);
    Json j = Json::object();
    j["a"] = json::value(none);
    j["b"] = json::value(when);
    j["c"] = json::value(std::vector<Colour>{Colour::red});
    EXPECT_EQ(j.dump(), R"({"a":null,"b":"2024-05-01T09:30:00.000","c":["red"]})");
}

} // namespace
