#include "velmaro/frame/camera_screen.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/laid_over.h"
#include "ui_kit/theme/bundled_icons.h"
#include "velmaro/frame/qt_camera.h"

#include <QBuffer>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmaro {

namespace {

constexpr int kInset = 20;
constexpr int kCloseSide = 50;
constexpr int kShutterSide = 80;
constexpr int kShutterIcon = 30;
constexpr int kBoxRadius = 8;

// A square box of one colour with an icon in its middle, over the preview.
class BoxButton : public uikit::Button {
public:
    BoxButton(const QString &iconName, int side, int iconSize, QColor fill, QColor ink)
        : uikit::Button({}, uikit::Button::Variant::ghost), _iconName(iconName),
          _iconSize(iconSize), _fill(fill), _ink(ink) {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return QWidget::size(); }
    QSize minimumSizeHint() const override { return QWidget::size(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? _fill.darker(115) : _fill);
        p.drawRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
        const QPixmap icon = uikit::iconPixmap(_iconName, _ink, _iconSize, devicePixelRatioF());
        p.drawPixmap((width() - _iconSize) / 2, (height() - _iconSize) / 2, icon);
    }

private:
    QString _iconName;
    int _iconSize;
    QColor _fill, _ink;
};

QByteArray pngBytes(const QImage &picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

CameraScreen::CameraScreen(QWidget *context, CameraFactory factory) : uikit::Overlay(context) {
    panel()->setCorners(0, 0, 0, 0);
    _stack = new QStackedLayout(panel());

    _messagePage = new QWidget;
    auto *column = new QVBoxLayout(_messagePage);
    _message = new uikit::Text(QString::fromUtf8(defaultMessage));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _back = new uikit::Button(QStringLiteral("Indietro"), uikit::Button::Variant::secondary);
    column->addStretch(1);
    column->addWidget(_message);
    column->addSpacing(10);
    column->addWidget(_back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(_back, &QPushButton::clicked, this, [this] { _closeWith({}); });

    _previewPage = new QWidget;
    _previewPage->setAutoFillBackground(true);
    QPalette black = _previewPage->palette();
    black.setColor(QPalette::Window, Qt::black);
    _previewPage->setPalette(black);
    _stack->addWidget(_messagePage);
    _stack->addWidget(_previewPage);
    _stack->setCurrentWidget(_messagePage);

    _camera = factory ? factory() : QtCamera::firstSystemCamera();
    if (!_camera) return;
    connect(_camera.get(), &Camera::ready, this, &CameraScreen::_showPreview);
    connect(_camera.get(), &Camera::failed, this, &CameraScreen::_showMessage);
    connect(_camera.get(), &Camera::captured, this,
            [this](const QImage &picture) { _closeWith(pngBytes(picture)); });
    connect(_camera.get(), &Camera::captureFailed, this, [this](const QString &text) {
        // The preview stays: the desk may try again or close.
        qWarning() << "camera capture failed:" << text;
        _capturing = false;
        if (_shutter) _shutter->setEnabled(true);
    });
    _camera->initialize();
}

CameraScreen::~CameraScreen() { _releaseCamera(); }

QCoro::Task<std::optional<QByteArray>> CameraScreen::takePicture(QWidget *context,
                                                                 CameraFactory factory) {
    auto *screen = new CameraScreen(context, std::move(factory));
    const QVariant result = co_await screen->openAndWait();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toByteArray();
}

QRect CameraScreen::panelGeometry(qreal) const { return rect(); }

QString CameraScreen::message() const { return _message->text(); }

bool CameraScreen::isPreviewShown() const { return _stack->currentWidget() == _previewPage; }

void CameraScreen::_showPreview() {
    if (!_camera || isPreviewShown()) return;
    // Ready again after a failure: the page built the first time comes back
    // whole, with a shutter that can shoot.
    if (_previewPage->layout()) {
        _capturing = false;
        _shutter->setEnabled(true);
        _stack->setCurrentWidget(_previewPage);
        return;
    }
    QWidget *preview = _camera->createPreview(_previewPage);
    auto *grid = new QGridLayout(_previewPage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(preview, 0, 0);

    _close = new BoxButton(QStringLiteral("x"), kCloseSide, 24, QColor(0x9e9e9e), Qt::black);
    _close->setObjectName(QStringLiteral("cameraClose"));
    _close->setToolTip(QStringLiteral("Chiudi"));
    _shutter =
        new BoxButton(QStringLiteral("camera"), kShutterSide, kShutterIcon, Qt::white, Qt::black);
    _shutter->setObjectName(QStringLiteral("cameraShutter"));
    _shutter->setToolTip(QStringLiteral("Scatta"));
    auto *controls = new QWidget;
    controls->setAttribute(Qt::WA_TranslucentBackground);
    // The close and shutter buttons sit on the live picture.
    uikit::setLaidOver(controls);
    auto *layer = new QVBoxLayout(controls);
    layer->setContentsMargins(kInset, kInset, kInset, kInset);
    layer->addWidget(_close, 0, Qt::AlignLeft | Qt::AlignTop);
    layer->addStretch(1);
    layer->addWidget(_shutter, 0, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(controls, 0, 0);
    controls->raise();

    connect(_close, &QPushButton::clicked, this, [this] { _closeWith({}); });
    connect(_shutter, &QPushButton::clicked, this, &CameraScreen::_shoot);
    _stack->setCurrentWidget(_previewPage);
}

void CameraScreen::_showMessage(const QString &text) {
    if (!text.isEmpty()) _message->setText(text);
    _stack->setCurrentWidget(_messagePage);
}

void CameraScreen::_shoot() {
    // One picture per press; a second press waits for the first.
    if (!_camera || _capturing) return;
    _capturing = true;
    _shutter->setEnabled(false);
    _camera->capture();
}

void CameraScreen::_releaseCamera() {
    if (!_camera) return;
    // It may be the sender of the signal being handled: deleted once that returns.
    _camera->disconnect(this);
    _camera.release()->deleteLater();
}

void CameraScreen::_closeWith(const QVariant &result) {
    _releaseCamera();
    done(result);
}

} // namespace velmaro
