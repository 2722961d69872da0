#include "velmaro_core/services/quorra_event_stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

// A watcher whose changes the test reports by hand.
class HandWatcher : public FolderWatcher {
public:
    void report(const QString &path) { emit fileChanged(path); }
};

class QuorraEventStreamTest : public ::testing::Test {
protected:
    QuorraEventStreamTest() {
        QDir().mkpath(out());
        auto watcher = std::make_unique<HandWatcher>();
        hand = watcher.get();
        stream = std::make_unique<QuorraEventStream>(out(), std::move(watcher));
        QObject::connect(stream.get(), &QuorraEventStream::event,
                         [this](const QuorraApiEvent &e) { events.push_back(e); });
    }
    QString out(const QString &name = {}) const {
        const QString folder = root.filePath(QStringLiteral("output"));
        return name.isEmpty() ? folder : QDir(folder).filePath(name);
    }
    void put(const QString &name, const QByteArray &text) {
        QFile f(out(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void change(const QString &name) { hand->report(out(name)); }

    QTemporaryDir root;
    HandWatcher *hand = nullptr;
    std::unique_ptr<QuorraEventStream> stream;
    std::vector<QuorraApiEvent> events;
};

struct FileCase {
    const char *name;
    const char *file;
    std::optional<QByteArray> text; // absent: the file is not there
    std::optional<QuorraApiEvent> emitted;
};
void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

class OneChange : public QuorraEventStreamTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(OneChange, SetsOneFieldAndEmits) {
    const FileCase &c = GetParam();
    if (c.text) put(QString::fromLatin1(c.file), *c.text);
    change(QString::fromLatin1(c.file));
    if (!c.emitted) {
        EXPECT_TRUE(events.empty());
        return;
    }
    ASSERT_EQ(events.size(), 1u);
    QuorraApiEvent expected = *c.emitted;
    if (expected.qrCodePath) expected.qrCodePath = QDir::toNativeSeparators(out("qrCode.png"));
    EXPECT_EQ(events[0], expected);
}

QuorraApiEvent withCounter(int n) { return {std::nullopt, n, std::nullopt}; }
QuorraApiEvent withStatus(QuorraApiStatus s) { return {std::nullopt, std::nullopt, s}; }
const QuorraApiEvent withQrCode{QString("set by the test"), std::nullopt, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Files, OneChange,
    ::testing::Values(
        FileCase{"qr_code", "qrCode.png", QByteArray("png"), withQrCode},
        // The path is enough: the image is read by whoever shows it.
        FileCase{"qr_code_gone_already", "qrCode.png", std::nullopt, withQrCode},
        FileCase{"counter", "counter.txt", QByteArray("2"), withCounter(2)},
        FileCase{"counter_with_line_break", "counter.txt", QByteArray("12\r\n"), withCounter(12)},
        FileCase{"counter_not_a_number", "counter.txt", QByteArray("due"), withCounter(0)},
        FileCase{"counter_empty", "counter.txt", QByteArray(""), withCounter(0)},
        FileCase{"counter_gone", "counter.txt", std::nullopt, std::nullopt},
        FileCase{"status_booting", "status.txt", QByteArray("booting"),
                 withStatus(QuorraApiStatus::booting)},
        FileCase{"status_booting_in_a_sentence", "status.txt", QByteArray("still booting..."),
                 withStatus(QuorraApiStatus::booting)},
        FileCase{"status_sending", "status.txt", QByteArray("sending 3"),
                 withStatus(QuorraApiStatus::sending)},
        FileCase{"status_capital_booting_is_finished", "status.txt", QByteArray("Booting"),
                 withStatus(QuorraApiStatus::finished)},
        FileCase{"status_anything_else_is_finished", "status.txt", QByteArray("done"),
                 withStatus(QuorraApiStatus::finished)},
        FileCase{"status_gone", "status.txt", std::nullopt, std::nullopt},
        FileCase{"error_emits_the_record_unchanged", "error.txt", QByteArray("boom"),
                 QuorraApiEvent{}},
        FileCase{"error_gone", "error.txt", std::nullopt, std::nullopt},
        FileCase{"other_file", "log.txt", QByteArray("x"), std::nullopt}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(QuorraEventStreamTest, KeepsEveryFieldOnceSet) {
    change("qrCode.png");
    put("status.txt", "sending");
    change("status.txt");
    put("counter.txt", "1");
    change("counter.txt");
    put("status.txt", "finished");
    change("status.txt");
    put("error.txt", "rete assente");
    change("error.txt");
    ASSERT_EQ(events.size(), 5u);
    const QuorraApiEvent last{QDir::toNativeSeparators(out("qrCode.png")), 1,
                              QuorraApiStatus::finished};
    EXPECT_EQ(events.back(), last);
    EXPECT_EQ(events[1].status, QuorraApiStatus::sending);
    EXPECT_FALSE(events[1].counter);
}

TEST_F(QuorraEventStreamTest, AFileThatCannotBeReadIsReportedAndTheWatchGoesOn) {
    static QStringList warnings;
    warnings.clear();
    auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { warnings << m; });
    QDir().mkpath(out("status.txt")); // a folder where the file should be
    change("status.txt");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Error in listenEvents: ")) << warnings[0].toStdString();

    put("counter.txt", "3");
    change("counter.txt");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].counter, 3);
}

} // namespace
