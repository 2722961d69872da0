#pragma once

#include "ui_kit/overlays/overlay.h"
#include "velmaro/frame/camera.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QStackedLayout;

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// A page over the whole window that takes one still picture with the first
// camera and closes with it as PNG bytes, or with nothing. Without a camera,
// while it opens and when it cannot be opened, it shows a message and
// "Indietro" in place of the preview.
class CameraScreen : public uikit::Overlay {
    Q_OBJECT
public:
    static constexpr auto defaultMessage = "Errore di accesso alla telecamera";

    // Without a factory, the first camera the program listed at start.
    explicit CameraScreen(QWidget *context, CameraFactory factory = {});
    ~CameraScreen() override;

    // Opens the screen over the window of `context` and resolves once it is
    // closed: the picture's PNG bytes, or nothing.
    static QCoro::Task<std::optional<QByteArray>> takePicture(QWidget *context,
                                                              CameraFactory factory = {});

    QString message() const;
    bool isPreviewShown() const;
    // Null once released.
    Camera *camera() const { return _camera.get(); }
    uikit::Button *closeButton() const { return _close; }
    uikit::Button *shutterButton() const { return _shutter; }
    uikit::Button *backButton() const { return _back; }

protected:
    QRect panelGeometry(qreal progress) const override;

private:
    void _showPreview();
    void _showMessage(const QString &text);
    void _shoot();
    void _closeWith(const QVariant &result);
    void _releaseCamera();

    std::unique_ptr<Camera> _camera;
    QStackedLayout *_stack;
    QWidget *_previewPage;
    QWidget *_messagePage;
    uikit::Text *_message;
    uikit::Button *_back;
    uikit::Button *_close = nullptr;
    uikit::Button *_shutter = nullptr;
    bool _capturing = false;
};

} // namespace velmaro
