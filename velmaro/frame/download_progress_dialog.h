#pragma once

#include "ui_kit/overlays/dialog.h"
#include "velmaro_core/models/download_progress.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace uikit {
class ProgressBar;
class Text;
} // namespace uikit

namespace velmaro {

class DownloadProgressStream;
class UpdatesManager;

// "Download aggiornamento": follows an installer's download and, once the
// file is complete, starts it (which ends the program). "Annulla" and the
// close control stop the download; a click outside does not.
class DownloadProgressDialog : public uikit::Dialog {
    Q_OBJECT
public:
    // Starts the download.
    DownloadProgressDialog(QWidget *context, std::unique_ptr<DownloadProgressStream> download,
                           UpdatesManager &manager);
    ~DownloadProgressDialog() override;

    // The status line for the latest event (none before the first).
    static QString statusText(const std::optional<DownloadProgress> &event);

    bool launched() const { return _launched; }
    uikit::Text *statusLine() const { return _status; }
    uikit::ProgressBar *progressBar() const { return _bar; }
    uikit::Button *cancelButton() const { return _cancel; }

private:
    void _onProgress(const DownloadProgress &event);
    void _refresh();
    QCoro::Task<void> _launch(QString path);

    std::unique_ptr<DownloadProgressStream> _download;
    UpdatesManager &_manager;
    std::optional<DownloadProgress> _latest;
    bool _launched = false;
    uikit::Text *_status;
    uikit::ProgressBar *_bar;
    uikit::Button *_cancel;
};

} // namespace velmaro
