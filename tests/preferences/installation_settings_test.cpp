#include "velmaro_core/platform/installation_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using velmaro::InstallationSettings;

namespace {

// Pass phrases as they are typed into installation.ini, and what must arrive.
struct IniCase {
    const char *name;
    QByteArray file;
    QString passphrase;
};

void PrintTo(const IniCase &c, std::ostream *os) { *os << c.name; }

class LiteralValues : public ::testing::TestWithParam<IniCase> {};

TEST_P(LiteralValues, ArriveAsWritten) {
    const InstallationSettings s = InstallationSettings::parse(GetParam().file);
    EXPECT_EQ(s.preferencesPassphrase, GetParam().passphrase);
    EXPECT_EQ(s.hostedUrl, QStringLiteral("https://x.example"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LiteralValues,
    ::testing::Values(
        IniCase{"semicolon",
                "[hosted]\nurl=https://x.example\n[preferences]\npassphrase=Gy7;pAlX2q!\n",
                QStringLiteral("Gy7;pAlX2q!")},
        IniCase{"comma", "[hosted]\nurl=https://x.example\n[preferences]\npassphrase=Gy7,pAlX2q!\n",
                QStringLiteral("Gy7,pAlX2q!")},
        IniCase{"quotes_and_backslash_kept",
                "[hosted]\nurl=https://x.example\n[preferences]\npassphrase=\"a\\b\" 'c'\n",
                QStringLiteral("\"a\\b\" 'c'")},
        IniCase{"blanks_trimmed_at_the_ends_only",
                "[hosted]\nurl = https://x.example \n[preferences]\npassphrase=\t  Gy7 p#A  \t\n",
                QStringLiteral("Gy7 p#A")},
        IniCase{"equals_sign_inside",
                "[hosted]\nurl=https://x.example\n[preferences]\npassphrase==a=b=\n",
                QStringLiteral("=a=b=")},
        IniCase{"windows_lines_and_bom",
                "\xEF\xBB\xBF[hosted]\r\nurl=https://x.example\r\n; comment=x\r\n[preferences]\r\n"
                "passphrase=Gy7!pAlX2q#\r\n",
                QStringLiteral("Gy7!pAlX2q#")},
        IniCase{"utf8", "[hosted]\nurl=https://x.example\n[preferences]\npassphrase=città✓\n",
                QString::fromUtf8("città✓")},
        IniCase{"comment_lines_skipped",
                "# hosted\n[hosted]\n  ; url=https://wrong\nurl=https://x.example\n[preferences]\n"
                "passphrase=p\n",
                QStringLiteral("p")}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(InstallationSettings, SaysWhatKeepsTheProgramsFromStarting) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    EXPECT_TRUE(InstallationSettings::load(path).startupError().contains(
        QStringLiteral("installation.ini")))
        << "missing file";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[preferences]\npassphrase=   \n");
    file.close();
    EXPECT_TRUE(
        InstallationSettings::load(path).startupError().contains(QStringLiteral("pass phrase")))
        << "blank pass phrase";

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[preferences]\npassphrase=Gy7!pAlX2q#\n");
    file.close();
    EXPECT_EQ(InstallationSettings::load(path).startupError(), QString());
}

// Each key of the template, the file installers fill in, reaches its own
// setting: a key read into another setting would pass any single check.
TEST(InstallationSettings, TemplateReadsAsItsPlaceholders) {
    QFile file(QStringLiteral(VELMARO_SOURCE_DIR "/installation.ini.template"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const InstallationSettings s = InstallationSettings::parse(file.readAll());
    const struct {
        const char *key;
        QString InstallationSettings::*setting;
        const char *placeholder;
    } keys[] = {
        {"hosted/url", &InstallationSettings::hostedUrl, "https://HOSTED-PROJECT-ADDRESS"},
        {"hosted/anonKey", &InstallationSettings::hostedAnonKey, "PUBLIC_ANON_KEY"},
        {"hosted/gymId", &InstallationSettings::gymId, "GYM_ID"},
        {"preferences/passphrase", &InstallationSettings::preferencesPassphrase, "PASS_PHRASE"},
        {"local/certificate", &InstallationSettings::localCertificatePath,
         "certs/local_services.pem"},
        {"local/certificateSha256", &InstallationSettings::localCertificateSha256, ""},
        {"mail/certificateAuthorities", &InstallationSettings::mailCertificateAuthorities, ""},
        {"updates/publisher", &InstallationSettings::updatePublisher, "PUBLISHER_NAME"},
        {"quorra/apiKey", &InstallationSettings::quorraApiKey, "APIKEY"},
        {"fendra/url", &InstallationSettings::fendraUrl, "https://TRAINING-SERVICE-HOST"},
        {"fendra/memberPassword", &InstallationSettings::fendraMemberPassword, "MEMBER_PASSWORD"},
        {"support/url", &InstallationSettings::supportUrl, "https://SUPPORT-PAGE"},
        {"updater/ftpHost", &InstallationSettings::ftpHost, "FTP_HOST"},
        {"updater/ftpUser", &InstallationSettings::ftpUser, "FTP_USER"},
        {"updater/ftpPassword", &InstallationSettings::ftpPassword, "FTP_PASSWORD"},
        {"updater/cloudProject", &InstallationSettings::cloudProject, "CLOUD_PROJECT_ID"},
        {"updater/cloudUrl", &InstallationSettings::cloudUrl, "https://firestore.googleapis.com"},
    };
    for (const auto &k : keys)
        EXPECT_EQ(s.*k.setting, QString::fromUtf8(k.placeholder)) << k.key;
    EXPECT_EQ(s.ftpPort, 21);
}

TEST(InstallationSettings, AnFtpPortOrCloudAddressThatIsNoneKeepsTheDefault) {
    const struct {
        const char *lines;
        int port;
        const char *cloudUrl;
    } cases[] = {
        {"ftpPort=2121\ncloudUrl=http://127.0.0.1:8085", 2121, "http://127.0.0.1:8085"},
        {"ftpPort=65535", 65535, "https://firestore.googleapis.com"},
        {"ftpPort=65536", 21, "https://firestore.googleapis.com"},
        {"ftpPort=0\ncloudUrl=", 21, "https://firestore.googleapis.com"},
        {"ftpPort=ventuno\ncloudUrl=   ", 21, "https://firestore.googleapis.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const InstallationSettings s = InstallationSettings::parse(
            QByteArray("[preferences]\npassphrase=p\n[updater]\n") + c.lines + "\n");
        EXPECT_EQ(s.ftpPort, c.port);
        EXPECT_EQ(s.cloudUrl, QString::fromUtf8(c.cloudUrl));
    }
}

} // namespace
