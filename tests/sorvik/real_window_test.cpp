#include "tests/sorvik/sorvik_fixture.h"
#include "tests/support/async.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/xvfb_display.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// Mario, whose papers and subscription run for years.
velmaro::Json seed() {
    return testsupport::parse(R"({
      "users": [{"id": 1, "name": "Mario", "surname": "Rossi", "publicNote": "Armadietto 7",
                 "subscriptionExpiration": "2099-12-31", "affiliationExpiration": "2099-12-31",
                 "medicalCertificateExpiration": "2099-12-31"}],
      "subscriptions": [{"id": 1, "userId": 1, "courseId": 1, "expiration": "2099-06-30",
                         "accessesAvaiable": 12}]
    })");
}

TEST(RealWindowTest, TheMonitorShowsAnEntryPushedByTheGate) {
    testsupport::XvfbDisplay x;
    if (!x.start()) GTEST_SKIP() << "no Xvfb";
    testsupport::LocalBackendStandIn local(seed());

    // The program folder: installation settings and the desk program's file.
    QTemporaryDir home;
    QFile ini(home.filePath(QStringLiteral("installation.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[preferences]\npassphrase=" + sorviktest::PreferencesFile::passphrase().toUtf8() +
              "\n[local]\ncertificate=" + testsupport::trustedCertificate().certificate.toUtf8() +
              "\n");
    ini.close();
    {
        velmaro::SecureStorage file(home.filePath(QStringLiteral(".Velmaro_Preferences.json")),
                                    sorviktest::PreferencesFile::passphrase());
        file.write(QStringLiteral("localIP"), QStringLiteral("127.0.0.1"), true);
        file.write(QStringLiteral("localPORT"), int(local.port()), true);
        file.write(QStringLiteral("showAlert"), true, false);
        file.write(QStringLiteral("alertTitle"), QStringLiteral("Benvenuti"), false);
        file.write(QStringLiteral("alertSubtitle"), QStringLiteral("Buon allenamento!"), false);
    }

    QProcessEnvironment env = x.environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("VELMARO_HOME"), home.path());
    // The result dialog stays until the test has looked at it.
    env.insert(QStringLiteral("SORVIK_TEST_RESULT_MS"), QStringLiteral("600000"));
    QProcess sorvik;
    sorvik.setProcessEnvironment(env);
    sorvik.setProcessChannelMode(QProcess::ForwardedChannels);
    sorvik.start(QStringLiteral(SORVIK_PATH), {});
    ASSERT_TRUE(sorvik.waitForStarted(30000));
    ASSERT_TRUE(waitUntil(
        [&] { return local.backend.openStreams(QStringLiteral("/stream/entries")) == 1; }, 60s))
        << "the monitor did not open the entries stream";

    local.backend.pushEntries({sorviktest::entryOf(1)});
    ASSERT_TRUE(waitUntil([&] { return local.backend.requests().size() >= 3; }, 30s));

    // The dialog's white card stands in the middle of the black screen once
    // it is drawn.
    const QString png = QStringLiteral(VELMARO_BINARY_DIR "/screenshots/sorvik_real_window.png");
    QDir().mkpath(QFileInfo(png).path());
    QImage shot;
    const bool shown = waitUntil(
        [&] {
            QProcess grab;
            grab.setProcessEnvironment(env);
            grab.start(QStringLiteral(SORVIK_SCREEN_GRAB_PATH), {png});
            if (!testsupport::waitForExit(grab, 60s) || grab.exitCode() != 0) return false;
            shot = QImage(png);
            return !shot.isNull() && qGray(shot.pixel(shot.width() / 2, shot.height() / 2)) > 200;
        },
        60s);
    EXPECT_TRUE(shown) << "no dialog in the middle: " << png.toStdString();
    EXPECT_EQ(sorvik.state(), QProcess::Running);
    sorvik.terminate();
    testsupport::waitForExit(sorvik);
}

} // namespace
