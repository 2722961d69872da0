#include "quorra_updater/download_state.h"
#include "quorra_updater/ftp_utils.h"
#include "standin/lib/code_signing.h"
#include "tests/quorra_updater/updater_fixture.h"
#include "tests/support/async.h"
#include "velmaro_core/platform/posix/osslsigncode_check.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/platform/taskbar_progress.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace velmaro;
using namespace quorra_updater;
using namespace updatertest;
using testsupport::runTask;
using Call = TaskbarProgress::Call;
using State = TaskbarProgress::State;

namespace {

const QByteArray oldExecutable = "the quorra.exe that works";

class FtpDownload : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(ftp.start()) << ftp.lines().join('\n').toStdString();
        folders.writeExecutable(oldExecutable);
        QObject::connect(&state, &DownloadState::statusChanged,
                         [this] { statuses << state.status(); });
        QObject::connect(&state, &DownloadState::percentageChanged,
                         [this] { percentages << state.percentage(); });
    }

    bool download(const FtpAccount &account, const QString &target) {
        FtpUtils utils(account, taskbar, signatures, publisher);
        return runTask(utils.downloadXmlFile(state, target), std::chrono::seconds(60));
    }
    bool download() { return download(ftp.account(), folders.executable()); }

    QList<Call> values() const {
        QList<Call> out;
        for (const Call &c : taskbar.calls())
            if (c.kind == Call::Kind::value) out << c;
        return out;
    }

    FtpServer ftp;
    Folders folders;
    RecordingTaskbarProgress taskbar;
    FakeSignatureCheck signatures;
    DownloadState state;
    QStringList statuses;
    QList<double> percentages;
};

TEST_F(FtpDownload, ReplacesTheExecutableWithProgressOnScreenAndTaskbar) {
    const QByteArray remote = patternedBytes(3 * 1024 * 1024 + 11);
    ftp.putRemote(remote);

    ASSERT_TRUE(download()) << state.status().toStdString();

    EXPECT_EQ(folders.executableBytes(), remote);
    EXPECT_EQ(folders.apiFiles(), QStringList{"quorra.exe"}); // nothing left beside it
    EXPECT_EQ(statuses, (QStringList{"Connecting", "Connected", "Download started",
                                     "Download finished", ""}));
    ASSERT_GT(percentages.size(), 2);
    EXPECT_EQ(percentages.last(), 100.0);
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    // Checked before it took the old one's place.
    EXPECT_EQ(signatures.checked, QStringList{folders.executable() + ".part"});

    const QList<Call> &calls = taskbar.calls();
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls.first(), Call::ofState(State::indeterminate));
    EXPECT_EQ(calls[1], Call::ofState(State::normal));
    EXPECT_EQ(calls.last(), Call::ofState(State::none));
    // Every report is "normal" then the value, out of 101: complete is 100 of 101.
    for (qsizetype i = 1; i + 1 < calls.size(); i += 2) {
        EXPECT_EQ(calls[i], Call::ofState(State::normal)) << i;
        EXPECT_EQ(calls[i + 1].kind, Call::Kind::value) << i;
        EXPECT_EQ(calls[i + 1].total, 101) << i;
    }
    EXPECT_EQ(values().last(), Call::ofValue(100, 101));
}

TEST_F(FtpDownload, SpeaksPassiveImageModeAsksTheSizeFirstAndQuits) {
    ftp.putRemote(patternedBytes(1000));
    ASSERT_TRUE(download()) << state.status().toStdString();

    QStringList commands = ftp.commands();
    commands.removeIf([](const QString &c) { return c.startsWith("CWD") || c == "PWD"; });
    EXPECT_EQ(commands, (QStringList{"USER palestra", "PASS ******", "PASV", "TYPE I",
                                     "SIZE latest.exe", "RETR latest.exe", "QUIT"}));
}

TEST_F(FtpDownload, AnEmptyFileReportsOneHundredAtOnce) {
    ftp.putRemote({});
    ASSERT_TRUE(download()) << state.status().toStdString();

    EXPECT_EQ(folders.executableBytes(), QByteArray());
    EXPECT_EQ(percentages, QList<double>{100.0});
    EXPECT_EQ(taskbar.calls(),
              (QList<Call>{Call::ofState(State::indeterminate), Call::ofState(State::normal),
                           Call::ofValue(100, 101), Call::ofState(State::none)}));
}

quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

struct FailureCase {
    const char *name;
    std::function<void(FtpDownload &, FtpAccount &, QString &target)> setUp;
    const char *text; // part of the status line
};

class FtpFailure : public FtpDownload, public ::testing::WithParamInterface<FailureCase> {};

// Whatever went wrong: false, the failure's text on the status line, the
// taskbar in the error state, and the old executable as it was, alone.
TEST_P(FtpFailure, LeavesTheOldExecutableAndShowsWhy) {
    const FailureCase &c = GetParam();
    ftp.putRemote(patternedBytes(512 * 1024));
    FtpAccount account = ftp.account();
    QString target = folders.executable();
    c.setUp(*this, account, target);

    EXPECT_FALSE(download(account, target));

    EXPECT_EQ(folders.executableBytes(), oldExecutable);
    EXPECT_EQ(folders.apiFiles(), QStringList{"quorra.exe"});
    ASSERT_FALSE(taskbar.calls().isEmpty());
    EXPECT_EQ(taskbar.calls().first(), Call::ofState(State::indeterminate));
    EXPECT_EQ(taskbar.calls().last(), Call::ofState(State::error));
    EXPECT_TRUE(state.status().startsWith("Exception: ")) << state.status().toStdString();
    EXPECT_TRUE(state.status().contains(QString::fromUtf8(c.text))) << state.status().toStdString();
    EXPECT_EQ(statuses.first(), "Connecting");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FtpFailure,
    ::testing::Values(
        FailureCase{"refusedSignIn",
                    [](FtpDownload &, FtpAccount &a, QString &) { a.password = "sbagliata"; },
                    "The FTP server refused the sign-in: 530"},
        FailureCase{"remoteFileMissing",
                    [](FtpDownload &f, FtpAccount &, QString &) { f.ftp.removeRemote(); },
                    "The update is missing on the FTP server"},
        FailureCase{"noServer",
                    [](FtpDownload &, FtpAccount &a, QString &) { a.port = closedPort(); },
                    "Cannot connect to the FTP server"},
        FailureCase{"noServerConfigured",
                    [](FtpDownload &, FtpAccount &a, QString &) { a.host.clear(); },
                    "No FTP server is configured"},
        FailureCase{"unsigned",
                    [](FtpDownload &f, FtpAccount &, QString &) {
                        f.signatures.status = CodeSignature::Status::invalid;
                    },
                    "The downloaded quorra.exe has no valid code signature"},
        FailureCase{"otherPublisher",
                    [](FtpDownload &f, FtpAccount &, QString &) {
                        auto &s = f.signatures;
                        s.status = CodeSignature::Status::otherPublisher;
                        s.signer = "Altra Ditta Srl";
                    },
                    "is signed by \"Altra Ditta Srl\", not by its publisher"},
        FailureCase{"targetNotWritable",
                    [](FtpDownload &f, FtpAccount &, QString &target) {
                        // A folder in the way of the part file.
                        QDir().mkpath(f.folders.executable() + ".part");
                    },
                    "Cannot write"},
        FailureCase{"targetFolderMissing",
                    [](FtpDownload &f, FtpAccount &, QString &target) {
                        target = f.folders.api() + "/gone/quorra.exe";
                    },
                    "Cannot write"}),
    [](const auto &p) { return std::string(p.param.name); });

// The server dies while the bytes flow (far more of them than the sockets buffer).
TEST_F(FtpDownload, AServerStoppedHalfwayLeavesTheOldExecutableUntouched) {
    ftp.putRemote(patternedBytes(48 * 1024 * 1024, 5));
    const qint64 pid = ftp.processId();
    bool killed = false;
    QObject::connect(&state, &DownloadState::percentageChanged, [&] {
        if (state.percentage() > 0 && !std::exchange(killed, true)) ::kill(pid_t(pid), SIGKILL);
    });

    EXPECT_FALSE(download());

    ASSERT_TRUE(killed);
    EXPECT_LT(percentages.last(), 100.0);
    EXPECT_EQ(folders.executableBytes(), oldExecutable);
    EXPECT_EQ(folders.apiFiles(), QStringList{"quorra.exe"});
    EXPECT_TRUE(signatures.checked.isEmpty()); // a partial file is never even looked at
    EXPECT_EQ(taskbar.calls().last(), Call::ofState(State::error));
    EXPECT_TRUE(state.status().startsWith("Exception: ")) << state.status().toStdString();
}

struct PercentageCase {
    qint64 received, size;
    double percentage;
};

TEST(FtpPercentage, ReceivedOverSizeToTwoDecimals) {
    const PercentageCase cases[] =
        {
            {0, 0, 100.0},       {0, 1000, 0.0},         {1, 3, 33.33},
            {2, 3, 66.67},       {1, 8, 12.5},           {999, 1000, 99.9},
            {1000, 1000, 100.0}, {99999, 100000, 100.0}, // rounds up before the last byte
            {1, 100000, 0.0},
        };
    for (const PercentageCase &c : cases)
        EXPECT_DOUBLE_EQ(FtpUtils::percentage(c.received, c.size), c.percentage)
            << c.received << "/" << c.size;
}

// The same check that the desk program's installer goes through, with the
// signatures made by a test authority.
struct SignedCase {
    const char *name;
    const char *commonName;
    bool installed;
};

class SignedDownload : public FtpDownload, public ::testing::WithParamInterface<SignedCase> {};

TEST_P(SignedDownload, OnlyThePublishersSignatureReplacesTheExecutable) {
    const SignedCase &c = GetParam();
    QTemporaryDir signing;
    const auto authority = standin::CodeSigning::makeAuthority(signing.path(), "Autorita di prova");
    const auto signer =
        standin::CodeSigning::makeSigner(signing.path(), "signer", c.commonName, authority);
    const QString plain = signing.filePath("plain.exe");
    const QString signedPath = signing.filePath("signed.exe");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(standin::CodeSigning::minimalExecutable("quorra 2.0.0"));
    }
    standin::CodeSigning::sign(plain, signedPath, signer);
    QFile signedFile(signedPath);
    ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
    const QByteArray remote = signedFile.readAll();
    ftp.putRemote(remote);

    OsslsigncodeCheck check(ProcessRunner::system(), authority.certificate);
    FtpUtils utils(ftp.account(), taskbar, check, publisher);
    const bool done =
        runTask(utils.downloadXmlFile(state, folders.executable()), std::chrono::seconds(60));

    EXPECT_EQ(done, c.installed) << state.status().toStdString();
    EXPECT_EQ(folders.executableBytes(), c.installed ? remote : oldExecutable);
    EXPECT_EQ(folders.apiFiles(), QStringList{"quorra.exe"});
}

INSTANTIATE_TEST_SUITE_P(Signers, SignedDownload,
                         ::testing::Values(SignedCase{"publisher", "Velmaro Software Srl", true},
                                           SignedCase{"someoneElse", "Altra Ditta Srl", false}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
