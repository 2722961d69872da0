// The updater's start: the program that keeps the sending program's
// executable at the announced version. It takes no command-line arguments.
#include "quorra_updater/announcement_stream.h"
#include "quorra_updater/file_utils.h"
#include "quorra_updater/ftp_utils.h"
#include "quorra_updater/home_page.h"
#include "velmaro_core/local/local_http_client.h"
#include "velmaro_core/platform/code_signature_check.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/platform/taskbar_progress.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace quorra_updater {
namespace {

// What the screen works with, kept for the whole run.
struct Program {
    std::unique_ptr<AnnouncementStream> announcements;
    std::unique_ptr<velmaro::TaskbarProgress> taskbar;
    std::unique_ptr<velmaro::CodeSignatureCheck> signatures;
    std::unique_ptr<FtpUtils> ftp;
};

QWidget *start() {
    FileUtils::takeWorkingFolder();
    const velmaro::InstallationSettings &settings = velmaro::InstallationSettings::current();

    static Program program;
    program.announcements = std::make_unique<AnnouncementStream>(
        velmaro::LocalHttpClient::programManager(),
        AnnouncementStream::Source{settings.cloudUrl, settings.cloudProject});
    static QPointer<QWidget> window;
    program.taskbar = velmaro::TaskbarProgress::forWindow(
        [] { return window ? quintptr(window->winId()) : quintptr(0); });
    program.signatures = velmaro::CodeSignatureCheck::forPlatform(velmaro::ProcessRunner::system());
    program.ftp = std::make_unique<FtpUtils>(FtpAccount::fromInstallation(), *program.taskbar,
                                             *program.signatures, settings.updatePublisher);

    auto *page = new HomePage(*program.announcements, *program.ftp);
    window = page;
    QObject::connect(page, &HomePage::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // Minimised as soon as the window can be shown; only a download brings it forward.
    QTimer::singleShot(0, page, [page] {
        if (!page->isVisible()) page->showMinimized();
    });
    program.announcements->start();
    return page;
}

} // namespace
} // namespace quorra_updater

extern "C" Q_DECL_EXPORT QWidget *quorra_updater_app_main(const QStringList &arguments) {
    Q_UNUSED(arguments);
    return quorra_updater::start();
}
