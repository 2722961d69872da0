#pragma once

#include "ui_kit/overlays/dialog.h"

#include <QList>
#include <QPixmap>
#include <QStringList>

class QLabel;

namespace velmaro {

// Links WhatsApp to the sending program: the steps to follow on the phone
// beside the QR code image that the program wrote. A click outside closes it.
class ScanWhatsAppQrCodeDialog : public uikit::Dialog {
    Q_OBJECT
public:
    ScanWhatsAppQrCodeDialog(QWidget *context, const QString &qrCodePath);

    const QString &qrCodePath() const { return _path; }
    // The steps as shown, in order, without their bold marks.
    QStringList steps() const;
    // The image read from the file (null when it could not be read).
    QPixmap image() const;

private:
    QString _path;
    QList<QLabel *> _steps;
    QLabel *_image;
};

} // namespace velmaro
