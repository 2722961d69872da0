// A test program leaves nothing in the temporary folder, not even what the
// statics of the shared fixtures made there: its quick end skips their
// destructors.
#include "tests/support/standins/local_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr char kChild[] = "VELMARO_TEST_CHILD";

TEST(TestProgram, LeavesNothingInTheTemporaryFolder) {
    if (qEnvironmentVariableIsSet(kChild)) {
        // The child run: the shared certificate, as most tests make it.
        EXPECT_FALSE(testsupport::trustedCertificate().certificate.isEmpty());
        return;
    }
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestProgram.LeavesNothingInTheTemporaryFolder")});
    ASSERT_TRUE(child.waitForFinished(240'000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    const QStringList left =
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
}

} // namespace
