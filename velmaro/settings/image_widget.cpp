#include "velmaro/settings/image_widget.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/open_file_dialog.h"
#include "velmaro_core/preferences/preference.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtDebug>

namespace velmaro {

class ImageWidget::PreviewBox : public QWidget {
public:
    explicit PreviewBox(Fit fit) : _fit(fit) {
        setObjectName(QStringLiteral("preview"));
        setFixedSize(previewWidth, previewHeight);
    }

    void setImage(const QImage &image, bool unreadable) {
        _image = image;
        _unreadable = unreadable;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = uikit::radius();
        if (!_image.isNull() && _fit == Fit::cover) {
            uikit::paintCover(p, QRectF(rect()), _image, r);
            return;
        }
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), r, r);
        p.setClipPath(clip);
        if (!_image.isNull()) {
            p.fillRect(rect(), uikit::themeColors().muted);
            const QSize size = _image.size().scaled(this->size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                               size);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, _image);
            return;
        }
        p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
        // A rim keeps the empty box apart from a dark card.
        p.setPen(QPen(uikit::themeColors().border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        const int icon = 40;
        const QString name = _unreadable ? QStringLiteral("image-off") : QStringLiteral("image");
        p.drawPixmap((width() - icon) / 2, (height() - icon) / 2,
                     uikit::iconPixmap(name, Qt::white, icon, devicePixelRatioF()));
    }

private:
    Fit _fit;
    QImage _image;
    bool _unreadable = false;
};

ImageWidget::ImageWidget(QString label, std::unique_ptr<Preference> preference,
                         OpenFileDialog &files, QWidget *parent, Fit fit)
    : QWidget(parent), _label(std::move(label)), _preference(std::move(preference)), _files(files),
      _fit(fit) {
    _box = new PreviewBox(fit);
    _pick = uikit::Button::iconOnly(QStringLiteral("image-plus"));
    _pick->setToolTip(QStringLiteral("Scegli immagine"));
    _delete = uikit::Button::iconOnly(QStringLiteral("trash-2"));
    _delete->setTextRole(uikit::Role::destructiveText);
    _delete->setToolTip(QStringLiteral("Rimuovi immagine"));
    auto *side = uikit::column({uikit::Item(_pick), uikit::Item(_delete),
                                uikit::Item(new uikit::Text(_label, uikit::TextStyle::label))},
                               6);
    side->addStretch(1);
    auto *row = uikit::row({uikit::Item(_box), uikit::Item(side)}, 8);
    row->setContentsMargins(0, 0, 0, 0);
    setLayout(row);

    connect(_pick, &QPushButton::clicked, this, [this] { pick(); });
    connect(_delete, &QPushButton::clicked, this, &ImageWidget::remove);
    _refresh();
}

ImageWidget::~ImageWidget() = default;

QCoro::Task<void> ImageWidget::pick() {
    if (_picking) co_return;
    _picking = true;
    QPointer<ImageWidget> self(this);
    std::optional<QString> path;
    try {
        path = co_await _files.pickImage(window());
    } catch (const std::exception &e) {
        qWarning() << "image dialog failed:" << e.what();
    }
    if (!self) co_return;
    _picking = false;
    if (!path) co_return;
    _preference->write(*path, true);
    _refresh();
}

void ImageWidget::remove() {
    _preference->write(StoredValue{});
    _refresh();
}

void ImageWidget::_refresh() {
    const std::optional<QString> path = _preference->as<QString>();
    QImage image;
    if (path && !path->isEmpty()) {
        QImageReader reader(*path);
        reader.setAutoTransform(true);
        // Decoded at about the box's size: a photo of many megapixels would
        // otherwise be held whole for a small preview.
        const QSize full = reader.size();
        if (full.isValid()) {
            const QSize target = full.scaled(QSize(previewWidth, previewHeight) * 2,
                                             _fit == Fit::cover ? Qt::KeepAspectRatioByExpanding
                                                                : Qt::KeepAspectRatio);
            if (target.width() < full.width()) reader.setScaledSize(target);
        }
        image = reader.read();
    }
    _preview = image.isNull() ? (path ? Preview::unreadable : Preview::empty) : Preview::image;
    _box->setImage(image, _preview == Preview::unreadable);
    _box->setToolTip(path.value_or(QString()));
    _delete->setEnabled(path.has_value());
}

} // namespace velmaro
