#include "velmaro/frame/qt_camera.h"

#include "velmaro/frame/system_cameras.h"

#include <QCamera>
#include <QCameraFormat>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QVideoWidget>

namespace velmaro {

namespace {

qint64 area(QSize s) { return qint64(s.width()) * s.height(); }

// The format with the most pixels, then the highest frame rate.
QCameraFormat largestFormat(const QCameraDevice &device) {
    QCameraFormat best;
    for (const QCameraFormat &f : device.videoFormats()) {
        if (best.isNull() || area(f.resolution()) > area(best.resolution()) ||
            (area(f.resolution()) == area(best.resolution()) &&
             f.maxFrameRate() > best.maxFrameRate()))
            best = f;
    }
    return best;
}

QSize largestPhotoResolution(const QCameraDevice &device) {
    QSize best;
    for (const QSize &s : device.photoResolutions())
        if (area(s) > area(best)) best = s;
    return best;
}

} // namespace

QtCamera::QtCamera(const QCameraDevice &device, QObject *parent)
    : Camera(parent), _device(device), _session(new QMediaCaptureSession(this)) {}

QtCamera::~QtCamera() {
    if (_camera) _camera->stop();
}

std::unique_ptr<Camera> QtCamera::firstSystemCamera() {
    if (systemCameras().isEmpty()) return nullptr;
    return std::make_unique<QtCamera>(systemCameras().first());
}

void QtCamera::initialize() {
    if (_camera) return;
    _camera = new QCamera(_device, this);
    if (const QCameraFormat format = largestFormat(_device); !format.isNull())
        _camera->setCameraFormat(format);
    _capture = new QImageCapture(this);
    if (const QSize photo = largestPhotoResolution(_device); photo.isValid())
        _capture->setResolution(photo);
    _session->setCamera(_camera);
    _session->setImageCapture(_capture);

    connect(_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (active) emit ready();
    });
    connect(_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error error, const QString &text) {
                if (error != QCamera::NoError) emit failed(text);
            });
    connect(_capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage &picture) { emit captured(picture); });
    connect(_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) { emit captureFailed(text); });
    _camera->start();
}

bool QtCamera::isReady() const { return _camera && _camera->isActive(); }

QWidget *QtCamera::createPreview(QWidget *parent) {
    auto *view = new QVideoWidget(parent);
    view->setAspectRatioMode(Qt::KeepAspectRatio);
    _session->setVideoOutput(view);
    return view;
}

void QtCamera::capture() {
    if (!_capture) return;
    _capture->capture();
}

} // namespace velmaro
