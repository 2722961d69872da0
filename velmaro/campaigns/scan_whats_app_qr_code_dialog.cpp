#include "velmaro/campaigns/scan_whats_app_qr_code_dialog.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/theme/colors.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kImageSide = 264;

QString bold(const char *text) { return QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(text)); }
} // namespace

ScanWhatsAppQrCodeDialog::ScanWhatsAppQrCodeDialog(QWidget *context, const QString &qrCodePath)
    : uikit::Dialog(context, QStringLiteral("Accedi a WhatsApp"),
                    QStringLiteral("Effettua campagne marketing con WhatsApp")),
      _path(qrCodePath) {
    setWidth(700);

    const QStringList lines{
        QStringLiteral("1. Apri WhatsApp sul tuo smartphone"),
        QStringLiteral("2. Naviga fino alle ") + bold("Impostazioni"),
        QStringLiteral("3. Tocca su ") + bold("Dispositivi collegati") + QStringLiteral(" e poi ") +
            bold("Collega un dispositivo"),
        QStringLiteral("4. Rivolgi il telefono verso questa schermata per scansionare il ") +
            bold("qrCode"),
    };
    auto *steps = new QVBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(14);
    steps->addStretch(1);
    for (const QString &line : lines) {
        auto *step = new uikit::Text(line, uikit::TextStyle::body);
        step->setTextFormat(Qt::RichText);
        step->setWordWrap(true);
        steps->addWidget(step);
        _steps << step;
    }
    steps->addStretch(1);

    _image = new QLabel;
    _image->setObjectName(QStringLiteral("qrCodeImage"));
    _image->setFixedSize(kImageSide, kImageSide);
    _image->setAlignment(Qt::AlignCenter);
    QImageReader reader(qrCodePath);
    const QImage image = reader.read();
    if (!image.isNull()) {
        // A QR code stays sharp only when its modules are not blended.
        _image->setPixmap(QPixmap::fromImage(image.scaled(
            kImageSide, kImageSide, Qt::KeepAspectRatio,
            image.width() <= kImageSide ? Qt::FastTransformation : Qt::SmoothTransformation)));
    } else {
        qWarning() << "WhatsApp QR code not readable:" << qrCodePath << reader.errorString();
    }

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 20, 0, 0);
    content->setSpacing(28);
    content->addLayout(steps, 1);
    content->addWidget(_image, 0, Qt::AlignVCenter);
    body()->addLayout(content);
}

QStringList ScanWhatsAppQrCodeDialog::steps() const {
    QStringList out;
    for (const QLabel *step : _steps)
        out << QTextDocumentFragment::fromHtml(step->text()).toPlainText();
    return out;
}

QPixmap ScanWhatsAppQrCodeDialog::image() const { return _image->pixmap(); }

} // namespace velmaro
