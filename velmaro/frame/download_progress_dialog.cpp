#include "velmaro/frame/download_progress_dialog.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/progress_bar.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/services/updates_manager.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velmaro {

DownloadProgressDialog::DownloadProgressDialog(QWidget *context,
                                               std::unique_ptr<DownloadProgressStream> download,
                                               UpdatesManager &manager)
    : uikit::Dialog(context, QStringLiteral("Download aggiornamento")),
      _download(std::move(download)), _manager(manager) {
    setDismissible(false);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(8);
    _status = new uikit::Text;
    _status->setWordWrap(true);
    column->addWidget(_status);
    column->addSpacing(12);
    _bar = new uikit::ProgressBar;
    _bar->setIndeterminate(false);
    _bar->setBarHeight(6);
    column->addWidget(_bar);
    body()->addWidget(content);
    _cancel = addAction(QStringLiteral("Annulla"), uikit::Button::Variant::outline);
    connect(_cancel, &QPushButton::clicked, this, [this] { done(); });
    // However it closes, the download stops with it.
    connect(this, &Overlay::finished, this, [this] { _download.reset(); });
    _refresh();

    if (_download) {
        connect(_download.get(), &DownloadProgressStream::progressed, this,
                &DownloadProgressDialog::_onProgress);
        _download->start();
    }
}

DownloadProgressDialog::~DownloadProgressDialog() = default;

QString DownloadProgressDialog::statusText(const std::optional<DownloadProgress> &event) {
    if (event && event->error) return QStringLiteral("Errore: ") + userText(*event->error);
    if (event && event->done) return QStringLiteral("Installazione in corso...");
    const double progress = event ? event->progress : 0.0;
    return QStringLiteral("Download in corso... %1%").arg(std::lround(progress * 100));
}

void DownloadProgressDialog::_onProgress(const DownloadProgress &event) {
    _latest = event;
    _refresh();
    if (!event.done || !event.filePath || _launched) return;
    _launched = true;
    // The installing state is on screen before the program ends.
    repaint();
    QTimer::singleShot(0, this, [this, path = *event.filePath] { _launch(path); });
}

void DownloadProgressDialog::_refresh() {
    _status->setText(statusText(_latest));
    _bar->setValue(_latest ? _latest->progress : 0.0);
    const bool failed = _latest && _latest->error;
    const bool done = _latest && _latest->done;
    _cancel->setVisible(!failed && !done);
    footer()->parentWidget()->setVisible(!failed && !done);
    // While the installer starts, nothing closes the dialog.
    setCloseButtonVisible(failed || !done);
    layoutPanel();
}

QCoro::Task<void> DownloadProgressDialog::_launch(QString path) {
    QPointer<DownloadProgressDialog> self(this);
    UpdatesManager &manager = _manager;
    try {
        co_await manager.launchInstaller(path);
    } catch (const std::exception &e) {
        // The reason as the desk reads it; the class name stays in the console.
        const QString reason = userText(e);
        UiUtils::showDestructiveToast(reason);
        if (!self) co_return;
        DownloadProgress refused;
        refused.error = reason;
        _latest = refused;
        _refresh();
    }
}

} // namespace velmaro
