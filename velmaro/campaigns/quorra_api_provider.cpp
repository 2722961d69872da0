#include "velmaro/campaigns/quorra_api_provider.h"

#include "ui_kit/feedback/toast_host.h"
#include "velmaro/campaigns/quorra_progress_toast.h"
#include "velmaro/campaigns/scan_whats_app_qr_code_dialog.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro_core/util/user_text.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace velmaro {

namespace {
void openOverWindow(const QString &qrCodePath) {
    QWidget *window = navigatorKey().window();
    if (!window) {
        qWarning() << "WhatsApp QR code without a window";
        return;
    }
    (new ScanWhatsAppQrCodeDialog(window, qrCodePath))->open();
}
} // namespace

QuorraApiProvider::QuorraApiProvider(QuorraApi &api, QrDialogOpener openQrDialog, QObject *parent)
    : QObject(parent), _api(api),
      _openQrDialog(openQrDialog ? std::move(openQrDialog) : QrDialogOpener(openOverWindow)),
      _watch(api.listenEvents()) {
    connect(_watch.get(), &QuorraEventStream::statusRead, this, [this](QuorraApiStatus status) {
        if (_batchStarted) _batchStatus = status;
    });
    connect(_watch.get(), &QuorraEventStream::event, this, &QuorraApiProvider::_onEvent);
}

QuorraApiProvider::~QuorraApiProvider() = default;

void QuorraApiProvider::_onEvent(const QuorraApiEvent &event) {
    _last = event;
    QPointer<QuorraApiProvider> self(this);
    emit changed();
    if (!self) return;
    if (event.qrCodePath && !_qrDialogShown) {
        _qrDialogShown = true;
        _openQrDialog(*event.qrCodePath);
    }
    if (event.status == QuorraApiStatus::finished && _batchStatus == QuorraApiStatus::finished)
        _progressToast.hide();
}

void QuorraApiProvider::sendMessages(const QString &attachmentPath, const QString &message,
                                     const QStringList &phones) {
    // The toast's own watch starts before the batch, so that it sees every
    // file the batch writes, however fast the program is.
    auto *progress = new QuorraProgressToast(_api.listenEvents(), int(phones.size()));
    try {
        _api.sendMessages(attachmentPath, message, phones);
    } catch (...) {
        delete progress;
        // The reason alone; the class name and the system's detail go to the console.
        UiUtils::showDestructiveToast(userText(std::current_exception()));
        return;
    }
    _batchStarted = true;
    _batchStatus.reset();

    uikit::ToastContent content;
    content.corner = uikit::ToastContent::Corner::bottomLeft;
    content.descriptionWidget = progress;
    content.descriptionGap = 0;
    content.duration = 24h;
    _progressToast = UiUtils::showToast(content);
}

QuorraApiProvider &quorraApiProvider() {
    static QuorraApiProvider *provider = new QuorraApiProvider(QuorraApi::instance());
    return *provider;
}

} // namespace velmaro
