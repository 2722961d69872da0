#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace velmaro {

// One camera as the camera screen drives it: opened, previewed and asked for
// still pictures. The program's runs on Qt Multimedia; tests hand in their own.
class Camera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts opening the camera without waiting; it ends with ready() or failed().
    virtual void initialize() = 0;
    virtual bool isReady() const = 0;
    // The live picture, owned by the parent given.
    virtual QWidget *createPreview(QWidget *parent) = 0;
    // Takes one still picture; it ends with captured() or captureFailed().
    virtual void capture() = 0;

signals:
    void ready();
    // The camera could not be opened: the platform's own text.
    void failed(const QString &message);
    void captured(const QImage &picture);
    void captureFailed(const QString &message);
};

// Makes the camera for one camera screen; null when the machine has none.
using CameraFactory = std::function<std::unique_ptr<Camera>()>;

} // namespace velmaro
