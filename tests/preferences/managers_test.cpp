#include "tests/preferences/preferences_support.h"

#include "sorvik/preference.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/program_folder.h"
#include "velmaro_core/preferences/backend_preferences_manager.h"
#include "velmaro_core/preferences/backup_preferences_manager.h"
#include "velmaro_core/preferences/sorvik_preferences_manager.h"
#include "velmaro_core/services/mail_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace velmaro;
using namespace prefs_test;

namespace {

using K = PreferencesKeys;

// Every holder on one throw-away file.
struct Holders {
    PreferencesFolder folder;
    std::unique_ptr<SecureStorage> storage = folder.storage();
    BackendPreferencesManager backend{*storage};
    SorvikPreferencesManager sorvik{*storage};
    BackupPreferencesManager backup{*storage};
    MailService mail{*storage};
};

struct WriteCase {
    const char *name;
    std::function<void(Holders &)> change;
    const char *key;
    // The entry in readable form ("enc:" + clear text when encrypted).
    const char *entry;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class HolderWrites : public ::testing::TestWithParam<WriteCase> {};

// Each key is stored with the type the monitor and the other readers expect and
// with the encryption of its key.
TEST_P(HolderWrites, StoreTheirKeyAsItsReadersExpect) {
    Holders h;
    GetParam().change(h);
    const Json content = h.folder.readableContent();
    ASSERT_EQ(content.size(), 1u) << content.dump();
    EXPECT_EQ(content[GetParam().key], Json::parse(GetParam().entry));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, HolderWrites,
    ::testing::Values(
        WriteCase{"setLocalIP",
                  [](Holders &h) { h.backend.setLocalIP(QStringLiteral("10.0.0.5")); }, "localIP",
                  R"({"value":"enc:10.0.0.5","type":"string","encrypted":true})"},
        WriteCase{"setLocalPORT", [](Holders &h) { h.backend.setLocalPORT(3001); }, "localPORT",
                  R"({"value":"enc:3001","type":"int","encrypted":true})"},
        WriteCase{"setVolume_whole", [](Holders &h) { h.sorvik.setVolume(100.0); },
                  "soundAlertsVolume", R"({"value":"100.0","type":"double","encrypted":false})"},
        WriteCase{"setVolume", [](Holders &h) { h.sorvik.setVolume(37.5); }, "soundAlertsVolume",
                  R"({"value":"37.5","type":"double","encrypted":false})"},
        WriteCase{"enableSoundAlerts", [](Holders &h) { h.sorvik.enableSoundAlerts(); },
                  "enableSoundAlerts", R"({"value":"true","type":"bool","encrypted":false})"},
        WriteCase{"disableSoundAlerts", [](Holders &h) { h.sorvik.disableSoundAlerts(); },
                  "enableSoundAlerts", R"({"value":"false","type":"bool","encrypted":false})"},
        WriteCase{"notice_switch", [](Holders &h) { h.sorvik.noticeShown().write(true); },
                  "showAlert", R"({"value":"true","type":"bool","encrypted":false})"},
        WriteCase{"setShowWatch", [](Holders &h) { h.sorvik.setShowWatch(false); }, "showWatch",
                  R"({"value":"false","type":"bool","encrypted":false})"},
        WriteCase{"setAlertTitle",
                  [](Holders &h) { h.sorvik.setAlertTitle(QStringLiteral("Chiusura")); },
                  "alertTitle", R"({"value":"Chiusura","type":"string","encrypted":false})"},
        WriteCase{"setAlertSubtitle",
                  [](Holders &h) { h.sorvik.setAlertSubtitle(QStringLiteral("Sabato 10-13")); },
                  "alertSubtitle", R"({"value":"Sabato 10-13","type":"string","encrypted":false})"},
        WriteCase{"setBackupOnStart", [](Holders &h) { h.backup.setBackupOnStart(true); },
                  "backupOnStart", R"({"value":"true","type":"bool","encrypted":false})"},
        WriteCase{"setBackupOnClose", [](Holders &h) { h.backup.setBackupOnClose(true); },
                  "backupOnClose", R"({"value":"true","type":"bool","encrypted":false})"},
        WriteCase{"setBackupPath",
                  [](Holders &h) { h.backup.setBackupPath(QStringLiteral("D:\\copie")); },
                  "backupPath", R"({"value":"D:\\copie","type":"string","encrypted":false})"},
        WriteCase{"mail_setPort", [](Holders &h) { h.mail.setPort(465); }, "mailServerPort",
                  R"({"value":"465","type":"int","encrypted":false})"},
        WriteCase{"mail_setPassword",
                  [](Holders &h) { h.mail.setPassword(QStringLiteral("pw è")); },
                  "mailServerPassword", R"({"value":"enc:pw è","type":"string","encrypted":true})"},
        WriteCase{"mail_host",
                  [](Holders &h) { h.mail.host().write(QStringLiteral("smtp.example.org")); },
                  "mailServerHost",
                  R"({"value":"smtp.example.org","type":"string","encrypted":false})"},
        WriteCase{"mail_ssl", [](Holders &h) { h.mail.useSsl().write(false); }, "mailServerUseSsl",
                  R"({"value":"false","type":"bool","encrypted":false})"}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(Holders, DefaultsWhileTheFileIsEmptyAndNothingWritten) {
    Holders h;
    EXPECT_EQ(h.backend.ip().value(), StoredValue(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(h.backend.port().value(), StoredValue(3000));
    EXPECT_EQ(h.sorvik.volume().value(), StoredValue(100.0));
    EXPECT_EQ(h.sorvik.voiceAlertsOn().value(), StoredValue(true));
    EXPECT_EQ(h.sorvik.noticeShown().value(), StoredValue(false));
    EXPECT_EQ(h.sorvik.clockShown().value(), StoredValue(true));
    EXPECT_EQ(h.sorvik.noticeTitle().value(), StoredValue{});
    EXPECT_EQ(h.backup.backupFolder().value(), StoredValue(programPath(QStringLiteral("backups"))));
    EXPECT_EQ(h.mail.port().value(), StoredValue(587));
    EXPECT_EQ(h.mail.useSsl().value(), StoredValue(true));
    EXPECT_FALSE(h.folder.exists());
}

// The monitor reads the main program's writes with the types it expects.
TEST(Holders, MonitorReadsWhatTheMainProgramWrote) {
    Holders h;
    h.backend.setLocalIP(QStringLiteral("192.168.1.20"));
    h.backend.setLocalPORT(3443);
    h.sorvik.setVolume(100.0);
    h.sorvik.disableSoundAlerts();

    auto monitorStorage = h.folder.storage();
    EXPECT_EQ(monitorStorage->read<QString>(QStringLiteral("localIP")),
              QStringLiteral("192.168.1.20"));
    EXPECT_EQ(monitorStorage->read<int>(QStringLiteral("localPORT")), 3443);
    EXPECT_EQ(monitorStorage->read<double>(QStringLiteral("soundAlertsVolume")), 100.0);
    EXPECT_EQ(sorvik::Preference(K::enableSoundAlerts, true, *monitorStorage).value(),
              StoredValue(false));
}

struct AddressCase {
    const char *name;
    std::optional<std::string> file;
    QString host;
    int port;
};

void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class BackendAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BackendAddress, InitHandsTheStoredAddressToTheClient) {
    PreferencesFolder folder;
    if (GetParam().file) folder.writeReadable(*GetParam().file);
    auto storage = folder.storage();
    BackendPreferencesManager manager(*storage);
    manager.init();
    EXPECT_EQ(ApiService::instance().host(), GetParam().host);
    EXPECT_EQ(ApiService::instance().port(), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BackendAddress,
    ::testing::Values(
        AddressCase{"no_file", std::nullopt, QStringLiteral("127.0.0.1"), 3000},
        AddressCase{"stored",
                    R"({"localIP":{"value":"enc:10.9.8.7","type":"string","encrypted":true},
                        "localPORT":{"value":"enc:3443","type":"int","encrypted":true}})",
                    QStringLiteral("10.9.8.7"), 3443},
        // Edited by hand with other types: read with the key's type.
        AddressCase{"port_stored_as_text",
                    R"({"localPORT":{"value":"3001","type":"string","encrypted":false}})",
                    QStringLiteral("127.0.0.1"), 3001},
        AddressCase{"port_text_that_is_no_number",
                    R"({"localPORT":{"value":"porta","type":"string","encrypted":false}})",
                    QStringLiteral("127.0.0.1"), 3000}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(BackendAddress, ChangeAppliesToTheNextRequestWithoutRestart) {
    PreferencesFolder folder;
    auto storage = folder.storage();
    BackendPreferencesManager manager(*storage);
    manager.init();
    manager.setLocalIP(QStringLiteral("10.0.0.42"));
    EXPECT_EQ(ApiService::instance().url(QStringLiteral("/users")).host(),
              QStringLiteral("10.0.0.42"));
    manager.setLocalPORT(3999);
    EXPECT_EQ(ApiService::instance().url(QStringLiteral("/users")).port(), 3999);
    // and the next start reads it back
    BackendPreferencesManager(*folder.storage()).init();
    EXPECT_EQ(ApiService::instance().host(), QStringLiteral("10.0.0.42"));
    EXPECT_EQ(ApiService::instance().port(), 3999);
}

TEST(MailService, HasSavedCredentialsNeedsTheFourTexts) {
    struct Case {
        const char *name;
        std::function<void(MailService &)> change;
        bool expected;
    } cases[] = {
        {"all four, port and SSL left alone", [](MailService &) {}, true},
        {"host empty", [](MailService &m) { m.host().write(QString()); }, false},
        {"host none", [](MailService &m) { m.host().write(StoredValue{}); }, false},
        {"user name empty", [](MailService &m) { m.username().write(QString()); }, false},
        {"password empty", [](MailService &m) { m.setPassword(QString()); }, false},
        {"sender address none", [](MailService &m) { m.fromAddress().write(StoredValue{}); },
         false},
        {"port and SSL changed", [](MailService &m) { m.setPort(25), m.useSsl().write(false); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesFolder folder;
        auto storage = folder.storage();
        {
            MailService setUp(*storage);
            setUp.host().write(QStringLiteral("smtp.example.org"));
            setUp.username().write(QStringLiteral("palestra"));
            setUp.setPassword(QStringLiteral("pw"));
            setUp.fromAddress().write(QStringLiteral("info@example.org"));
        }
        MailService mail(*storage);
        c.change(mail);
        EXPECT_EQ(mail.hasSavedCredentials(), c.expected);
        EXPECT_EQ(MailService(*storage).hasSavedCredentials(), c.expected) << "as stored";
    }
}

} // namespace
