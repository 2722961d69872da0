#pragma once

#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/services/quorra_api.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velmaro {

// What the desk sees of the sending program: the WhatsApp linking dialog the
// first time a QR code appears in this run, and a progress toast per batch.
// It watches the program's output folder from its creation to the end of
// the run.
class QuorraApiProvider : public QObject {
    Q_OBJECT
public:
    // Opens the linking dialog with the QR code image's path.
    using QrDialogOpener = std::function<void(const QString &qrCodePath)>;

    // Without an opener, ScanWhatsAppQrCodeDialog over the program's window.
    explicit QuorraApiProvider(QuorraApi &api, QrDialogOpener openQrDialog = {},
                               QObject *parent = nullptr);
    ~QuorraApiProvider() override;

    QuorraApi &api() const { return _api; }
    // What the watch of the whole run has gathered.
    const QuorraApiEvent &lastEvent() const { return _last; }
    bool qrDialogShown() const { return _qrDialogShown; }

    // Hands the batch to the sending program and shows its progress toast at
    // the bottom left; a batch that cannot be handed over shows the error
    // toast instead. Returns at once.
    void sendMessages(const QString &attachmentPath, const QString &message,
                      const QStringList &phones);

signals:
    // After every event of the watch of the whole run.
    void changed();

private:
    void _onEvent(const QuorraApiEvent &event);

    QuorraApi &_api;
    QrDialogOpener _openQrDialog;
    std::unique_ptr<QuorraEventStream> _watch;
    QuorraApiEvent _last;
    bool _qrDialogShown = false;
    ToastHandle _progressToast;
    // What the status file said since the last batch started; a status the
    // watch kept from an earlier batch does not end this one.
    bool _batchStarted = false;
    std::optional<QuorraApiStatus> _batchStatus;
};

// The program's one holder, made at its first use.
QuorraApiProvider &quorraApiProvider();

} // namespace velmaro
