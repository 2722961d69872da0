#pragma once

#include "velmaro_core/models/user.h"
#include "velmaro_core/models/validation_result.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>

namespace testsupport {

inline velmaro::User member(const QString &name, const QString &surname) {
    velmaro::User u;
    u.id = 1;
    u.name = name;
    u.surname = surname;
    return u;
}

// A small portrait-like PNG (a soft gradient with a head and shoulders).
inline QByteArray samplePhotoPng(QColor tone = QColor(0x7aa2d6)) {
    QImage img(360, 240, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 240);
    g.setColorAt(0, tone.lighter(140));
    g.setColorAt(1, tone);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 235, 220));
    p.drawEllipse(QPointF(180, 100), 46, 52);
    p.setBrush(QColor(60, 70, 90));
    p.drawRoundedRect(QRectF(100, 165, 160, 120), 60, 60);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A photo fetcher that answers from a table and counts its calls.
struct FakePhotos {
    std::map<QString, QByteArray> files;
    std::map<QString, int> calls;
    bool fail = false;

    std::function<QCoro::Task<QByteArray>(QString)> fetcher() {
        return [this](QString path) -> QCoro::Task<QByteArray> {
            ++calls[path];
            if (fail) throw std::runtime_error("offline");
            auto it = files.find(path);
            co_return it == files.end() ? QByteArray() : it->second;
        };
    }
};

inline velmaro::ValidationResult
validation(velmaro::ValidationResponse r, std::vector<velmaro::ValidationResponseWarnings> w = {}) {
    velmaro::ValidationResult out;
    out.response = r;
    out.warnings = std::move(w);
    return out;
}

} // namespace testsupport
