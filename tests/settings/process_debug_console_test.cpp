#include "tests/support/async.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"

#include "ui_kit/controls/button.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/settings/process_debug_console.h"
#include "velmaro_core/platform/shell_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmaro;
using testsupport::waitUntil;

namespace {

struct LinesCase {
    const char *text, *reversed;
};

// The case's name in the test's name, not its bytes.
void PrintTo(const LinesCase &c, std::ostream *os) {
    std::string shown;
    for (const char *p = c.text; *p; ++p)
        shown += *p == '\n'   ? std::string("|")
                 : *p == '\r' ? std::string("CR")
                              : std::string(1, *p);
    *os << (shown.empty() ? "empty" : shown);
}

class ReversedLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReversedLines, NewestLineFirst) {
    EXPECT_EQ(ProcessDebugConsole::reversedLines(GetParam().text), GetParam().reversed);
}

INSTANTIATE_TEST_SUITE_P(, ReversedLines,
                         ::testing::Values(LinesCase{"a\nb\nc", "c\nb\na"},
                                           // A file ending with a line feed: an empty first line.
                                           LinesCase{"a\nb\n", "\nb\na"},
                                           // A carriage return stays at the end of its piece.
                                           LinesCase{"a\r\nb\r\n", "\nb\r\na\r"},
                                           LinesCase{"", ""}));

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        navigatorKey().install(&window);
        toasts = std::make_unique<testsupport::ToastLog>(navigatorKey().toastHost());
    }

    QString log() const { return folder.filePath("logs/log.txt"); }
    QString errorLog() const { return folder.filePath("logs/error_log.txt"); }
    void write(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    ProcessDebugConsole *console() {
        auto *c = new ProcessDebugConsole(
            log(), errorLog(), [this] { return ShellUtils::restartBackendService(runner); },
            &window);
        c->setGeometry(20, 20, 700, 360);
        c->show();
        return c;
    }

    QTemporaryDir folder;
    testsupport::TestWindow window{{740, 400}};
    std::unique_ptr<testsupport::ToastLog> toasts;
    testsupport::FakeProcessRunner runner;
};

struct FilesCase {
    const char *log, *errorLog; // null: the file is missing
    const char *shown;
    bool red;
};

// The case's name in the test's name, not its bytes.
void PrintTo(const FilesCase &c, std::ostream *os) {
    *os << (c.log ? "log" : "no log") << ", " << (c.errorLog ? "error log" : "no error log");
}

class ConsoleFiles : public ConsoleTest, public ::testing::WithParamInterface<FilesCase> {};

TEST_P(ConsoleFiles, BodyAndMarkFollowTheFiles) {
    const FilesCase &c = GetParam();
    if (c.log) write(log(), c.log);
    if (c.errorLog) write(errorLog(), c.errorLog);
    ProcessDebugConsole *shown = console();
    EXPECT_EQ(shown->bodyText(), c.shown);
    EXPECT_EQ(shown->showsError(), c.red);
}

INSTANTIATE_TEST_SUITE_P(
    , ConsoleFiles,
    ::testing::Values(FilesCase{nullptr, nullptr, "Log non disponibile", false},
                      FilesCase{nullptr, "errore 1\nerrore 2", "errore 2\nerrore 1", true},
                      FilesCase{"avvio\npronto", "errore", "pronto\navvio", true},
                      FilesCase{"avvio\npronto", nullptr, "pronto\navvio", false}));

TEST_F(ConsoleTest, DeletingTheErrorLogTurnsTheMarkGreenAtTheNextRebuild) {
    write(log(), "pronto");
    write(errorLog(), "porta occupata");
    ProcessDebugConsole *shown = console();
    EXPECT_TRUE(shown->showsError());
    QFile::remove(errorLog());
    EXPECT_TRUE(shown->showsError()) << "nothing watches the files";
    shown->rebuild();
    EXPECT_FALSE(shown->showsError());
}

TEST_F(ConsoleTest, ALongLogShowsItsTailFromAWholeLine) {
    QByteArray text;
    for (int i = 0; text.size() <= ProcessDebugConsole::maxShownBytes + 100; ++i)
        text += "riga " + QByteArray::number(i) + " del servizio\n";
    text += "ultima";
    write(log(), text);
    const QString shown = console()->bodyText();
    EXPECT_TRUE(shown.startsWith("ultima\n"));
    EXPECT_TRUE(shown.section('\n', -1).startsWith("riga ")) << "no cut line at the end";
    EXPECT_LE(shown.toUtf8().size(), ProcessDebugConsole::maxShownBytes);
}

TEST_F(ConsoleTest, ARestartToastsItsOutcomeAndReadsTheLogAgain) {
    write(log(), "avvio");
    ProcessDebugConsole *shown = console();
    write(log(), "avvio\nriavviato");
    QTest::mouseClick(shown->restartButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts->titles.isEmpty(); }));
    EXPECT_EQ(toasts->titles, QStringList({"Servizio riavviato con successo"}));
    EXPECT_EQ(runner.services(), QStringList({"VelmaroBackend"}));
    EXPECT_EQ(shown->bodyText(), "riavviato\navvio");
    testsupport::saveScreenshot(&window, "process_debug_console",
                                testsupport::PictureChecks{{"riavviato"}});
}

TEST_F(ConsoleTest, AFailedRestartShowsTheErrorAndReadsTheFilesAgain) {
    runner.exitCodes["VelmaroBackend"] = 3;
    ProcessDebugConsole *shown = console();
    write(errorLog(), "il servizio non risponde");
    QTest::mouseClick(shown->restartButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts->titles.isEmpty(); }));
    EXPECT_EQ(toasts->titles, QStringList({QString::fromUtf8(UiUtils::destructiveTitle)}));
    EXPECT_EQ(toasts->descriptions,
              QStringList({"nssm.exe restart VelmaroBackend è terminato con il codice 3"}));
    EXPECT_TRUE(shown->showsError());
    EXPECT_EQ(shown->bodyText(), "il servizio non risponde");
}

TEST_F(ConsoleTest, ASecondPressWhileTheRestartRunsStartsNoSecondOne) {
    runner.gate = testsupport::Gate::make();
    ProcessDebugConsole *shown = console();
    QTest::mouseClick(shown->restartButton(), Qt::LeftButton);
    QTest::mouseClick(shown->restartButton(), Qt::LeftButton);
    EXPECT_TRUE(shown->restartButton()->isLoading());
    runner.gate->open();
    ASSERT_TRUE(waitUntil([&] { return !shown->restartButton()->isLoading(); }));
    EXPECT_EQ(runner.services(), QStringList({"VelmaroBackend"}));
}

} // namespace
