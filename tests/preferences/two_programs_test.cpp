#include "tests/preferences/preferences_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace velmaro;
using namespace prefs_test;

namespace {

// The main program rewrites the file at every keystroke while the monitor reads
// it without a lock: each read must find a whole file.
TEST(TwoPrograms, ReaderOnlySeesWholeFiles) {
    PreferencesFolder folder;
    auto writer = folder.storage();
    writer->write(QStringLiteral("mailServerPassword"), QStringLiteral("costante"));
    writer->write(QStringLiteral("localIP"), QStringLiteral("host-0"));

    QProcess reader;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PEER_PASSPHRASE"), passphrase);
    reader.setProcessEnvironment(env);
    reader.start(QStringLiteral(PREFERENCES_PEER), {folder.filePath(), QStringLiteral("1000")});
    ASSERT_TRUE(reader.waitForStarted());

    // Writes for as long as the reader reads (bounded by a count, not a clock).
    int writes = 1;
    while (!reader.waitForFinished(0) && reader.state() != QProcess::NotRunning && writes < 500000)
        writer->write(QStringLiteral("localIP"), QStringLiteral("host-%1").arg(writes++));
    ASSERT_TRUE(reader.state() == QProcess::NotRunning || reader.waitForFinished());
    ASSERT_EQ(reader.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();

    const Json report = Json::parse(reader.readAllStandardOutput().toStdString());
    EXPECT_EQ(report["reads"], 1000);
    EXPECT_EQ(report["failures"], 0) << report.dump();
    EXPECT_EQ(report["unexpected"], 0) << report.dump();
    EXPECT_LT(report["highest"].get<int>(), writes) << report.dump();
    std::printf("%d writes during the reads, %s\n", writes, report.dump().c_str());
}

} // namespace
