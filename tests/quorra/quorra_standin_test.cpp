// The driver against the sending program's stand-in: a real start of a
// separate program and a real watch of the folder it writes.
#include "tests/support/standins/quorra_standin.h"

#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/services/quorra_api.h"

#include "tests/support/async.h"

#include <gtest/gtest.h>

using namespace velmaro;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class QuorraStandinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standin.isValid()); }

    testsupport::QuorraStandin standin;
    QuorraApi quorra{standin.baseFolder(), "abcdef", ProcessRunner::system(),
                     systemFolderWatchers()};
};

struct StartCase {
    const char *name;
    QString attachment;
    QString message;
    json arguments;
};
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class Start : public QuorraStandinTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Start, TheProgramReceivesTheBatch) {
    const StartCase &c = GetParam();
    standin.script(json::array({{{"status", "finished"}}}));
    quorra.sendMessages(c.attachment, c.message, {"393331112222", "393334445555"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return standin.starts().size() == 1; }, 10s));
    const json start = standin.starts()[0];
    EXPECT_EQ(start["arguments"], c.arguments);
    EXPECT_EQ(start["workingFolder"], standin.apiFolder().toStdString());
    EXPECT_EQ(start["phones"], "393331112222,393334445555");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Start,
    ::testing::Values(
        StartCase{"two_lines_as_one_argument", "",
                  "Buongiorno!\nDa lunedì la sala pesi apre alle 7.",
                  json::array({"sendMessages", "--file",
                               "--message=Buongiorno!\\nDa lunedì la sala pesi apre alle 7.",
                               "--apiKey=abcdef"})},
        StartCase{"empty_attachment_without_media_path", "", "Ciao",
                  json::array({"sendMessages", "--file", "--message=Ciao", "--apiKey=abcdef"})},
        StartCase{"attachment_with_blanks", "/home/desk/Orari estate.pdf", "Ciao",
                  json::array({"sendMessages", "--file", "--message=Ciao",
                               "--mediaPath=/home/desk/Orari estate.pdf", "--apiKey=abcdef"})}),
    [](const auto &p) { return std::string(p.param.name); });

struct StatusCase {
    const char *name;
    const char *text;
    QuorraApiStatus status;
};
void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

class Status : public QuorraStandinTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(Status, TheStatusTextIsComparedAsWritten) {
    const StatusCase &c = GetParam();
    auto stream = quorra.listenEvents();
    std::optional<QuorraApiStatus> seen;
    QObject::connect(stream.get(), &QuorraEventStream::event,
                     [&](const QuorraApiEvent &e) { seen = e.status; });
    standin.script(json::array({{{"status", c.text}}}));
    quorra.sendMessages("", "Ciao", {"393331112222"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.has_value(); }, 10s));
    EXPECT_EQ(*seen, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Status,
    ::testing::Values(StatusCase{"booting", "booting", QuorraApiStatus::booting},
                      StatusCase{"sending", "sending", QuorraApiStatus::sending},
                      StatusCase{"capital_booting_is_finished", "Booting",
                                 QuorraApiStatus::finished}),
    [](const auto &p) { return std::string(p.param.name); });

// The watch that lives for the whole run sees the second batch although the
// first one's folder was deleted under it; its record keeps what the first
// batch said until the second one says otherwise.
TEST_F(QuorraStandinTest, AWatchGoesOnAcrossBatches) {
    auto stream = quorra.listenEvents();
    std::vector<QuorraApiEvent> events;
    QObject::connect(stream.get(), &QuorraEventStream::event,
                     [&](const QuorraApiEvent &e) { events.push_back(e); });

    standin.script(json::array({{{"qrCode", true}}, {{"counter", 3}}, {{"status", "finished"}}}));
    quorra.sendMessages("", "Primo invio", {"391", "392", "393"});
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !events.empty() && events.back().status == QuorraApiStatus::finished; }, 10s));

    standin.script(json::array({{{"counter", 1}}, {{"waitFor", "go"}}, {{"status", "sending"}}}));
    quorra.sendMessages("", "Secondo invio", {"394", "395"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.back().counter == 1; }, 10s));
    EXPECT_EQ(events.back().status, QuorraApiStatus::finished);
    EXPECT_TRUE(events.back().qrCodePath);

    standin.release("go");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return events.back().status == QuorraApiStatus::sending; }, 10s));
    EXPECT_EQ(standin.starts().size(), 2u);
}

} // namespace
