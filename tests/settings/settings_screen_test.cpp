#include "tests/settings/fixtures.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"

#include "ui_kit/controls/navigation_row.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/fields/text_field.h"
#include "velmaro/frame/package_info.h"
#include "velmaro/settings/access_control_section.h"
#include "velmaro/settings/backend_section.h"
#include "velmaro/settings/comunications_settings_section.h"
#include "velmaro/settings/settings_screen.h"
#include "velmaro/settings/sorvik_section.h"
#include "velmaro/settings/sync_settings_section.h"
#include "velmaro/settings/theme_section.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>

using namespace velmaro;
using settings_test::SettingsTest;

namespace {

bool deletedLater(const QPointer<QWidget> &w) {
    return testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    });
}

class Screen : public SettingsTest {
protected:
    std::unique_ptr<SettingsScreen> open() {
        auto screen = std::make_unique<SettingsScreen>(services());
        screen->resize(1066, 760);
        screen->show();
        testsupport::settle();
        return screen;
    }
    static QStringList highlighted(SettingsScreen &screen) {
        QStringList out;
        for (auto *row : screen.bar()->rows())
            if (row->isSelected()) out << row->text();
        return out;
    }
};

TEST_F(Screen, ShowsTheVersionAndTheSevenSectionsInOrder) {
    packageInfo().version = QStringLiteral("2.4.1");
    auto screen = open();
    EXPECT_EQ(screen->versionLabel()->text(), "Ver. 2.4.1");
    QStringList labels;
    for (auto *row : screen->bar()->rows())
        labels << row->text();
    EXPECT_EQ(labels, QStringList({"Aspetto", "Backend", "Access Control", "Sincronizzazione",
                                   "Campagne", "Sorvik", "Backup"}));
    EXPECT_EQ(highlighted(*screen), QStringList({"Aspetto"}));
    EXPECT_NE(qobject_cast<ThemeSection *>(screen->section()), nullptr);
    // The bar takes a fifth of the width, the section the rest.
    EXPECT_NEAR(double(screen->bar()->width()) / screen->width(), 0.2, 0.05);
}

TEST_F(Screen, ABarLabelShowsItsSectionAndEndsTheOneBefore) {
    auto screen = open();
    const struct {
        const char *label;
        std::function<bool(QWidget *)> is;
    } sections[] = {
        {"Backend", [](QWidget *w) { return qobject_cast<BackendSection *>(w) != nullptr; }},
        {"Access Control",
         [](QWidget *w) { return qobject_cast<AccessControlSection *>(w) != nullptr; }},
        {"Sincronizzazione",
         [](QWidget *w) { return qobject_cast<SyncSettingsSection *>(w) != nullptr; }},
        {"Campagne",
         [](QWidget *w) { return qobject_cast<ComunicationsSettingsSection *>(w) != nullptr; }},
        {"Sorvik", [](QWidget *w) { return qobject_cast<SorvikSection *>(w) != nullptr; }},
        {"Aspetto", [](QWidget *w) { return qobject_cast<ThemeSection *>(w) != nullptr; }},
    };
    for (const auto &s : sections) {
        SCOPED_TRACE(s.label);
        QPointer<QWidget> before = screen->section();
        for (auto *row : screen->bar()->rows())
            if (row->text() == s.label) QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_TRUE(s.is(screen->section()));
        EXPECT_EQ(highlighted(*screen), QStringList({s.label}));
        EXPECT_TRUE(deletedLater(before));
    }
}

TEST_F(Screen, EveryOpeningStartsOnAspetto) {
    auto screen = open();
    screen->select(SettingsScreen::comunications);
    EXPECT_EQ(screen->selectedIndex(), SettingsScreen::comunications);
    screen.reset();
    screen = open();
    EXPECT_EQ(screen->selectedIndex(), SettingsScreen::theme);
    EXPECT_NE(qobject_cast<ThemeSection *>(screen->section()), nullptr);
}

// Fixture data for the pictures: a stored address, logs, a filled mail server
// and the monitor's pictures.
class Pictures : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        packageInfo().version = QStringLiteral("2.4.1");
        writeFile("backend/logs/log.txt",
                  "2024-05-15 08:00:01 avvio del servizio\n2024-05-15 08:00:02 database aperto\n"
                  "2024-05-15 08:00:02 in ascolto su 0.0.0.0:3000\n"
                  "2024-05-15 09:12:40 GET /users 200 38ms\n");
        writeFile("access_control_server/logs/log.txt",
                  "2024-05-15 08:00:03 avvio\n2024-05-15 08:00:04 tornello collegato (COM3)\n");
        writeFile("access_control_server/logs/error_log.txt",
                  "2024-05-15 08:00:05 lettore badge non risponde\n");
        backend->setLocalIP(QStringLiteral("192.168.1.20"));
        mail->host().write(QStringLiteral("smtp.palestra.it"), false);
        mail->username().write(QStringLiteral("campagne"), false);
        mail->setPassword(QStringLiteral("Posta-99"));
        mail->fromAddress().write(QStringLiteral("noreply@palestra.it"), false);
        sync->email().write(QStringLiteral("palestra@demo.velmaro.it"), false);
        sync->setPassword(QStringLiteral("demo-palestra"));
        sync->syncInApp().write(true, false);
        sorvik->noticeShown().write(true, false);
        sorvik->setAlertTitle(QStringLiteral("Chiusura estiva"));
        sorvik->setAlertSubtitle(QStringLiteral("La palestra resta chiusa dal 10 al 20 agosto."));
        sorvik->setVolume(65.0);
        QImage logo(480, 240, QImage::Format_RGB32);
        logo.fill(QColor(0x0044CC));
        QPainter p(&logo);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(90);
        f.setBold(true);
        p.setFont(f);
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("GYM"));
        p.end();
        logo.save(home.filePath("logo.png"));
        Preference(PreferencesKeys::logoImagePath, StoredValue{}, *storage)
            .write(home.filePath("logo.png"), true);
        restart();
    }
    void writeFile(const QString &relative, const QByteArray &bytes) {
        const QString path = home.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(Pictures, EverySectionInBothThemes) {
    const struct {
        const char *name;
        QStringList texts;
    } sections[] = {
        {"theme", {"Impostazioni", "Aspetto", "Abilita tema scuro"}},
        {"backend", {"IP Backend locale", "Porta Backend locale"}},
        {"access_control", {"Access Control"}},
        {"sync", {"Sincronizzazione remota", "Credenziali per sincronizzazione Fendra"}},
        {"comunications", {"Server mail", "Host", "Porta", "Username"}},
        {"sorvik",
         {"Mostra orologio", "Mostra avviso",
          "Il fuso orario verrà rilevato automaticamente dal dispositivo"}},
    };
    testsupport::useDeskKit();
    for (int i = 0; i < int(std::size(sections)); ++i) {
        auto screen = open();
        // The monitor's section is a long list: the picture shows it whole.
        if (i == SettingsScreen::sorvik) screen->resize(1066, 1180);
        screen->select(i);
        testsupport::settle();
        testsupport::saveScreenshot(
            screen.get(), QStringLiteral("settings_%1").arg(QString::fromLatin1(sections[i].name)),
            testsupport::PictureChecks{sections[i].texts});
    }
}

} // namespace

namespace {

TEST_F(Pictures, TheBackendFieldsRefuseAnAddressThatIsNotOne) {
    auto screen = open();
    screen->select(SettingsScreen::backend);
    auto *section = static_cast<BackendSection *>(screen->section());
    for (auto [field, text] : {std::pair{section->ipField(), "http://192.168.1.20/"},
                               std::pair{section->portField(), "70000"}}) {
        field->lineEdit()->setText(QString::fromLatin1(text));
        emit field->textEdited(field->text());
    }
    testsupport::settle();
    testsupport::saveScreenshot(screen.get(), QStringLiteral("settings_backend_refused"),
                                testsupport::PictureChecks{{"70000", "IP Backend locale"}});
}

} // namespace
