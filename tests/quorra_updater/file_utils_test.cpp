#include "quorra_updater/file_utils.h"
#include "tests/quorra_updater/updater_fixture.h"
#include "velmaro_core/util/errors.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace velmaro;
using namespace quorra_updater;
using updatertest::Folders;

namespace {

TEST(FileUtils, TheApiFolderIsTheWorkingFolderWithEveryUpdaterTurnedIntoApi) {
    const struct {
        const char *working, *api;
    } cases[] = {
        {"C:/Quorra/quorra_updater", "C:/Quorra/quorra_api"},
        {"/srv/updater/bin", "/srv/api/bin"},
        {"/srv/updater/updater", "/srv/api/api"},
        {"/srv/Updater", "/srv/Updater"}, // case-sensitive
        {"/srv/quorra", "/srv/quorra"},
    };
    for (const auto &c : cases) {
        FileUtils::executableFolderPath = QString::fromUtf8(c.working);
        EXPECT_EQ(FileUtils::apiFolderPath(), QString::fromUtf8(c.api)) << c.working;
    }
    FileUtils::executableFolderPath = "/srv/quorra_updater";
    EXPECT_EQ(FileUtils::quorraExecutablePath(), "/srv/quorra_api/quorra.exe");
    EXPECT_EQ(FileUtils::versionFilePath(), "/srv/quorra_api/version.txt");
}

TEST(FileUtils, TheWorkingFolderIsTakenNotTheExecutablesOne) {
    Folders folders;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folders.updater());
    FileUtils::takeWorkingFolder();
    QDir::setCurrent(before);
    EXPECT_EQ(FileUtils::executableFolderPath, folders.updater());
    EXPECT_EQ(FileUtils::apiFolderPath(), folders.api());
}

TEST(FileUtils, TheVersionFileIsReadWholeAsItStands) {
    const struct {
        QByteArray stored;
        QString read;
    } cases[] = {
        {"2.4.1", "2.4.1"},
        {"2.4.1\n", "2.4.1\n"}, // a line end stays: it never equals an announcement
        {"2.4.1\r\n", "2.4.1\r\n"},
        {" 2.4.1", " 2.4.1"},
        {"2.4.1-versione è", QString::fromUtf8("2.4.1-versione è")},
        {"", ""},
    };
    Folders folders;
    for (const auto &c : cases) {
        folders.writeVersion(c.stored);
        EXPECT_EQ(FileUtils::getActualVersion(), c.read) << c.stored.toStdString();
    }
}

TEST(FileUtils, AMissingOrUnreadableVersionFileFails) {
    Folders folders;
    EXPECT_THROW(FileUtils::getActualVersion(), Exception); // missing
    folders.writeVersion("2.4\xff\xfe");
    EXPECT_THROW(FileUtils::getActualVersion(), Exception); // not UTF-8
}

TEST(FileUtils, RefreshWritesTheBareVersionInPlaceOfTheOld) {
    Folders folders;
    folders.writeVersion("1.0.0-a-much-longer-old-text\n");
    FileUtils::refreshActualVersion(QString::fromUtf8("2.0.0-è"));
    EXPECT_EQ(folders.version(), "2.0.0-\xc3\xa8");
    EXPECT_EQ(FileUtils::getActualVersion(), QString::fromUtf8("2.0.0-è"));
    EXPECT_EQ(folders.apiFiles(), QStringList{"version.txt"});

    FileUtils::executableFolderPath = folders.updater() + "/missing";
    EXPECT_THROW(FileUtils::refreshActualVersion("3.0.0"), Exception);
}

} // namespace
