#pragma once

#include "velmaro/frame/camera.h"

#include <QCameraDevice>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;

namespace velmaro {

// A camera of the machine through Qt Multimedia, at its highest resolution
// for both the preview and the still picture; exposure and focus stay
// automatic. Deleting it releases the device.
class QtCamera : public Camera {
    Q_OBJECT
public:
    explicit QtCamera(const QCameraDevice &device, QObject *parent = nullptr);
    ~QtCamera() override;

    void initialize() override;
    bool isReady() const override;
    QWidget *createPreview(QWidget *parent) override;
    void capture() override;

    // The first camera listed at start, or null when there was none.
    static std::unique_ptr<Camera> firstSystemCamera();

private:
    QCameraDevice _device;
    QMediaCaptureSession *_session;
    QCamera *_camera = nullptr;
    QImageCapture *_capture = nullptr;
};

} // namespace velmaro
