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

TEST(InstallationSettings, TemplateReadsAsItsPlaceholders) {
    QFile file(QStringLiteral(VELMARO_SOURCE_DIR "/installation.ini.template"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const InstallationSettings s = InstallationSettings::parse(file.readAll());
    EXPECT_EQ(s.preferencesPassphrase, QStringLiteral("PASS_PHRASE"));
    EXPECT_EQ(s.localCertificatePath, QStringLiteral("certs/local_services.pem"));
    EXPECT_EQ(s.localCertificateSha256, QString());
}

} // namespace
