#pragma once

#include "velmaro/frame/camera.h"

#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <optional>

namespace testsupport {

// A camera that opens, fails or takes pictures as the test says, and counts
// what it was asked.
class FakeCamera : public velmaro::Camera {
public:
    struct Script {
        std::optional<QString> openFailure; // the platform's text when it cannot open
        bool opens = true;                  // false: the opening never ends
        std::optional<QString> captureFailure;
        int *alive = nullptr;
        int *captures = nullptr;
    };

    explicit FakeCamera(Script script) : _script(script) {
        if (_script.alive) ++*_script.alive;
    }
    ~FakeCamera() override {
        if (_script.alive) --*_script.alive;
    }

    void initialize() override {
        if (_script.openFailure)
            emit failed(*_script.openFailure);
        else if (_script.opens) {
            _ready = true;
            emit ready();
        }
    }
    bool isReady() const override { return _ready; }
    QWidget *createPreview(QWidget *parent) override {
        auto *view = new QLabel(parent);
        view->setPixmap(QPixmap::fromImage(picture().scaled(960, 640)));
        view->setAlignment(Qt::AlignCenter);
        view->setStyleSheet(QStringLiteral("background: black;"));
        return view;
    }
    void capture() override {
        if (_script.captures) ++*_script.captures;
        if (_script.captureFailure)
            emit captureFailed(*_script.captureFailure);
        else
            emit captured(picture());
    }

    // What the lens sees: a green wall and a face.
    static QImage picture() {
        QImage img(480, 320, QImage::Format_ARGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient wall(0, 0, 0, 320);
        wall.setColorAt(0, QColor(0x8fc7a0));
        wall.setColorAt(1, QColor(0x4e7f5c));
        p.fillRect(img.rect(), wall);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(246, 226, 206));
        p.drawEllipse(QPointF(240, 130), 62, 72);
        p.setBrush(QColor(52, 64, 84));
        p.drawRoundedRect(QRectF(130, 225, 220, 140), 80, 80);
        return img;
    }

private:
    Script _script;
    bool _ready = false;
};

} // namespace testsupport
