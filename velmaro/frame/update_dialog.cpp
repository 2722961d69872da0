#include "velmaro/frame/update_dialog.h"

#include "ui_kit/controls/text.h"
#include "velmaro/frame/download_progress_dialog.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/services/updates_manager.h"

#include <QVBoxLayout>

namespace velmaro {

UpdateDialog::UpdateDialog(QWidget *context, VersionInfo version, UpdatesManager &manager)
    : uikit::Dialog(context,
                    QStringLiteral("Versione ") + version.version + QStringLiteral(" disponibile")),
      _version(std::move(version)), _manager(manager) {
    if (_version.changelog) {
        auto *changes = new QWidget;
        auto *lines = new QVBoxLayout(changes);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addSpacing(8);
        auto *title = new uikit::Text(QStringLiteral("Novità:"));
        title->setWeight(QFont::Bold);
        lines->addWidget(title);
        lines->addSpacing(4);
        for (const QString &line : changelogLines(*_version.changelog)) {
            auto *text = new uikit::Text(line);
            text->setWordWrap(true);
            lines->addWidget(text);
        }
        body()->addWidget(changes);
    }
    _install = addAction(QStringLiteral("Scarica e installa"));
    // An announcement without an installer has nothing to download.
    _install->setEnabled(_version.url.has_value() && !_version.url->isEmpty());
    connect(_install, &QPushButton::clicked, this, &UpdateDialog::_onInstall);
}

QStringList UpdateDialog::changelogLines(const QString &changelog) {
    QStringList lines;
    for (const QString &part : changelog.split(QLatin1Char(',')))
        lines << QStringLiteral("- ") + part;
    return lines;
}

void UpdateDialog::_onInstall() {
    if (!_version.url) return;
    QWidget *context = window();
    std::unique_ptr<DownloadProgressStream> download;
    try {
        download = _manager.downloadUpdate(*_version.url);
    } catch (const std::exception &e) {
        UiUtils::showDestructiveToast(e);
        return;
    }
    done();
    (new DownloadProgressDialog(context, std::move(download), _manager))->open();
}

} // namespace velmaro
