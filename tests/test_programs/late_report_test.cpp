// In the build of scripts/sanitize a report ends the program with an error,
// also when another thread writes it while the tests come to their end: the
// quick end of the test program (endTestProgram) would otherwise cut the
// report short and pass. The test program runs itself as the child, whose
// second thread reads freed memory and whose test ends as the report begins.
#include "tests/support/async.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace std::chrono_literals;

namespace {

constexpr char childReport[] = "VELMARO_TEST_CHILD_REPORT";

#if defined(__SANITIZE_ADDRESS__)
TEST(LateReportChild, Test) {
    if (qEnvironmentVariableIsEmpty(childReport)) return; // run by the test below
    std::thread([] {
        int *const freed = new int(1);
        int *volatile hidden = freed; // the compiler must not see the read coming
        delete freed;
        [[maybe_unused]] const volatile int read = *hidden;
    }).detach();
    ASSERT_TRUE(testsupport::waitUntil([] { return __asan_report_present() != 0; }, 60s));
}
#endif

TEST(SanitizerReports, AReportOfAnotherThreadAsTheTestsEndFailsTheProgram) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only in the build of scripts/sanitize";
#else
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childReport), QStringLiteral("1"));
    // The child's report on its own output, not among the run's reports.
    QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty()) options += QLatin1Char(':');
    env.insert(QStringLiteral("ASAN_OPTIONS"), options + QStringLiteral("log_path=stderr"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LateReportChild.Test")});
    ASSERT_TRUE(testsupport::waitForExit(child, 120s));
    const std::string output = child.readAll().toStdString();
    EXPECT_NE(output.find("heap-use-after-free"), std::string::npos) << output;
    EXPECT_NE(output.find("ABORTING"), std::string::npos) << "the report was cut short\n" << output;
    EXPECT_FALSE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << output;
#endif
}

} // namespace
