#include "velmaro_core/platform/folder_watcher.h"

#include "tests/support/async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace velmaro;
using namespace std::chrono_literals;

namespace {

void write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

struct Folder {
    QTemporaryDir root;
    QString path(const QString &name = {}) const {
        const QString folder = root.filePath(QStringLiteral("api/output"));
        return name.isEmpty() ? folder : QDir(folder).filePath(name);
    }
    void make() const { QDir().mkpath(path()); }
};

struct WatchCase {
    const char *name;
    // Before the watch starts.
    std::function<void(const Folder &)> before;
    // While it runs.
    std::function<void(const Folder &)> during;
    QStringList reported;
};
void PrintTo(const WatchCase &c, std::ostream *os) { *os << c.name; }

class FolderWatcherTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(FolderWatcherTest, ReportsAddedAndModifiedFilesOnly) {
    const WatchCase &c = GetParam();
    Folder folder;
    c.before(folder);
    auto watcher = systemFolderWatchers(20ms)(folder.path());
    QStringList seen;
    QObject::connect(watcher.get(), &FolderWatcher::fileChanged,
                     [&](const QString &p) { seen << QFileInfo(p).fileName(); });
    testsupport::spin(30ms);
    c.during(folder);
    if (!c.reported.isEmpty()) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return seen.size() >= c.reported.size(); }, 5s));
    }
    testsupport::spin(200ms);
    EXPECT_EQ(seen, c.reported);
}

const auto writeA = [](const Folder &f) { write(f.path("a.txt"), "1"); };
const auto makeWithA = [](const Folder &f) {
    f.make();
    write(f.path("a.txt"), "1");
};

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderWatcherTest,
    ::testing::Values(WatchCase{"new_file", [](const Folder &f) { f.make(); }, writeA, {"a.txt"}},
                      WatchCase{
                          "existing_files_are_no_change", makeWithA, [](const Folder &) {}, {}},
                      WatchCase{"rewritten_in_place",
                                makeWithA,
                                [](const Folder &f) { write(f.path("a.txt"), "22"); },
                                {"a.txt"}},
                      WatchCase{"replaced_by_rename",
                                makeWithA,
                                [](const Folder &f) {
                                    const QString temp = f.root.filePath("a.tmp");
                                    write(temp, "22");
                                    std::rename(QFile::encodeName(temp).constData(),
                                                QFile::encodeName(f.path("a.txt")).constData());
                                },
                                {"a.txt"}},
                      WatchCase{"removal_is_no_change",
                                makeWithA,
                                [](const Folder &f) { QFile::remove(f.path("a.txt")); },
                                {}},
                      WatchCase{"folder_missing_at_start",
                                [](const Folder &) {},
                                [](const Folder &f) {
                                    f.make();
                                    write(f.path("a.txt"), "1");
                                },
                                {"a.txt"}},
                      WatchCase{"folder_deleted_and_created_again",
                                makeWithA,
                                [](const Folder &f) {
                                    QDir(f.path()).removeRecursively();
                                    f.make();
                                    write(f.path("b.txt"), "1");
                                },
                                {"b.txt"}},
                      WatchCase{"a_burst_of_writes_is_one_change",
                                [](const Folder &f) { f.make(); },
                                [](const Folder &f) {
                                    for (int i = 0; i < 5; ++i)
                                        write(f.path("a.txt"), QByteArray::number(i));
                                },
                                {"a.txt"}}),
    [](const auto &p) { return std::string(p.param.name); });

// After the folder came back, its files are watched as before: each new write
// is a change again.
TEST(FolderWatcher, KeepsWatchingAcrossManyRecreations) {
    Folder folder;
    folder.make();
    auto watcher = systemFolderWatchers(10ms)(folder.path());
    int changes = 0;
    QObject::connect(watcher.get(), &FolderWatcher::fileChanged, [&] { ++changes; });
    for (int round = 1; round <= 3; ++round) {
        QDir(folder.path()).removeRecursively();
        folder.make();
        write(folder.path("status.txt"), "booting");
        ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 2 * round - 1; }, 5s))
            << "round " << round;
        write(folder.path("status.txt"), "sending");
        ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 2 * round; }, 5s))
            << "round " << round;
    }
}

// A file is read when it is reported: a writer that truncates first and
// writes a moment later is seen with its content, not empty.
TEST(FolderWatcher, ReportsAFileAfterItsWritesSettle) {
    Folder folder;
    folder.make();
    write(folder.path("status.txt"), "booting");
    auto watcher = systemFolderWatchers(300ms)(folder.path());
    QList<QByteArray> read;
    QObject::connect(watcher.get(), &FolderWatcher::fileChanged, [&](const QString &p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        read << f.readAll();
    });
    QFile f(folder.path("status.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.flush();
    testsupport::spin(20ms);
    f.write("sending");
    f.close();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !read.isEmpty(); }, 5s));
    testsupport::spin(400ms);
    EXPECT_EQ(read, QList<QByteArray>{"sending"});
}

} // namespace
