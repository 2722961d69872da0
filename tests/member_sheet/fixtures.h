#pragma once

#include "tests/support/async.h"
#include "tests/support/qt_print.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/answering_file_dialog.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/fake_camera.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/feedback/toast_host.h"
#include "ui_kit/overlays/overlay.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/campaigns/quorra_api_provider.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/csv_utils.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/path_opener.h"
#include "velmaro/frame/photo_loader.h"
#include "velmaro/members/user_sheet.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/folder_watcher.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/repositories/file_repository.h"
#include "velmaro_core/services/quorra_api.h"
#include "velmaro_core/util/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmaro {
inline void PrintTo(const DateTime &d, std::ostream *os) { *os << d.toIso8601().toStdString(); }
} // namespace velmaro

namespace member_sheet_test {

// A start of the sending program, recorded instead of made.
class RecordingRunner : public velmaro::ProcessRunner {
public:
    void startDetached(const QString &, const QStringList &arguments, const QString &) override {
        starts << arguments;
    }
    QList<QStringList> starts;
};

// Records the folders it is asked to open, or refuses them.
class RecordingOpener : public velmaro::PathOpener {
public:
    void open(const QString &path) override {
        if (refuse) throw velmaro::Exception(QStringLiteral("nessun programma per le cartelle"));
        opened << path;
    }
    QStringList opened;
    bool refuse = false;
};

// Hands the export a folder, or cancels like the dialog's "Annulla".
class FakeFolderPicker : public velmaro::CsvUtils::FolderPicker {
public:
    explicit FakeFolderPicker(std::optional<QString> answer) : _answer(std::move(answer)) {}
    std::optional<QString> pickFolder() override { return _answer; }

private:
    std::optional<QString> _answer;
};

// The light or the dark theme, for the pictures of each screen.
struct ThemeCase {
    const char *name;
    bool dark;
};
inline void PrintTo(const ThemeCase &c, std::ostream *os) { *os << c.name; }
inline const ThemeCase themeCases[] = {{"light", false}, {"dark", true}};

// The stand-in with the small seed on 15 May 2024 at 10:00, the members list
// loaded from it and a window of the desk's size for the sheet and its toasts.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        velmaro::navigatorKey().install(&window);
        testsupport::runTask(users.list());
        local.backend.clearRequests();
    }
    void TearDown() override {
        if (auto *host = velmaro::navigatorKey().toastHost()) host->hide();
        uikit::Theme::instance().setData(velmaro::lightTheme());
        velmaro::CsvUtils::setFolderPicker(nullptr);
        velmaro::setPhotoFetcher(
            [](QString path) { return velmaro::FileRepository::get(std::move(path)); });
        while (auto *o = uikit::Overlay::topmost(&window))
            delete o;
    }

    velmaro::UserSheetServices services() {
        velmaro::UserSheetServices s;
        s.users = &users;
        s.clock = &clock;
        s.quorra = &quorra;
        s.files = &files;
        s.camera = [this] { return camera(); };
        s.opener = &opener;
        return s;
    }

    // A file of the test's own folder with these bytes.
    QString file(const QString &name, const QByteArray &bytes = "%PDF-1.4 certificato") {
        const QString path = QDir(scratch.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void pickFolder(std::optional<QString> answer) {
        velmaro::CsvUtils::setFolderPicker(std::make_unique<FakeFolderPicker>(std::move(answer)));
    }

    // The JSON body of the last request with that method and path.
    velmaro::Json lastBody(const QByteArray &method, const QByteArray &path) const {
        const auto &all = local.backend.requests();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->method == method && it->target.split('?').first() == path)
                return velmaro::Json::parse(it->body.toStdString());
        return nullptr;
    }

    // The list's own object of the member with that id.
    std::shared_ptr<velmaro::User> listed(int id) const {
        for (const auto &u : users.users())
            if (u->id == id) return u;
        return nullptr;
    }

    // A sheet opened over the window, once its first load has ended.
    velmaro::UserSheet *open(std::shared_ptr<velmaro::User> member) {
        auto *sheet = new velmaro::UserSheet(&window, std::move(member), services());
        sheet->open();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !sheet->isLoading(); }));
        testsupport::settle();
        return sheet;
    }

    // Runs the save and waits for it, the toast included.
    static void save(velmaro::UserSheet *sheet) { testsupport::runTask(sheet->save()); }

    // "PUT /users", in the order made since the last call.
    QStringList takeRequests() {
        QStringList out;
        for (const auto &r : local.backend.requests())
            out << QString::fromUtf8(r.method + ' ' + r.target.split('?').first());
        local.backend.clearRequests();
        return out;
    }

    QString toastTitle() const { return log.titles.isEmpty() ? QString() : log.titles.last(); }
    QString toastDescription() const {
        return log.descriptions.isEmpty() ? QString() : log.descriptions.last();
    }

    void useTheme(bool dark) {
        uikit::Theme::instance().setData(dark ? velmaro::darkTheme() : velmaro::lightTheme());
        testsupport::settle();
    }

    testsupport::LocalBackendStandIn local;
    velmaro::FixedClock &clock = local.clock;
    velmaro::UsersListProvider users;
    // A desk screen of 1440 by 900.
    testsupport::TestWindow window{QSize(1440, 900)};
    testsupport::ToastLog log{
        (velmaro::navigatorKey().install(&window), velmaro::navigatorKey().toastHost())};

    testsupport::AnsweringFileDialog files;
    RecordingOpener opener;
    // What the camera of the photo is; none without a camera.
    std::function<std::unique_ptr<velmaro::Camera>()> camera = [] {
        return std::make_unique<testsupport::FakeCamera>(testsupport::FakeCamera::Script{});
    };
    QTemporaryDir scratch;

    QTemporaryDir quorraRoot;
    RecordingRunner runner;
    velmaro::QuorraApi quorraApi{QDir(quorraRoot.path()).filePath("quorra"), "abcdef", runner,
                                 velmaro::systemFolderWatchers()};
    velmaro::QuorraApiProvider quorra{quorraApi, [](const QString &) {}};
};

} // namespace member_sheet_test
