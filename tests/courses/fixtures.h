#pragma once

#include "tests/support/async.h"
#include "tests/support/qt_print.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/answering_file_dialog.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/overlays/overlay.h"
#include "velmaro/courses/course_services.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigator_key.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace courses_test {

// Two courses on 15 May 2024, a Wednesday: Pilates with four shifts (two on
// Monday, the 18:00 one listed first; one stored with the older Sunday 0; a
// bookable Wednesday one opening 90 minutes before) and two plans; Yoga bare.
inline velmaro::Json seed() {
    return velmaro::json::parse(std::string_view(R"({
      "courses": [
        {"id": 1, "name": "Pilates", "description": "Tonifica il corpo e migliora la postura",
         "difficulty": "Avanzato", "kcal": 350, "meanDuration": 45, "dailyAccesses": 1,
         "shifts": [
           {"id": 1, "courseId": 1, "dayOfWeek": 1, "start": "18:00", "end": "19:00",
            "bookable": 1, "name": "Serale", "maxSeats": 12},
           {"id": 2, "courseId": 1, "dayOfWeek": 1, "start": "09:00", "end": "10:00", "bookable": 0},
           {"id": 3, "courseId": 1, "dayOfWeek": 0, "start": "10:30", "end": "11:30",
            "bookable": 0, "name": "Domenica mattina"},
           {"id": 4, "courseId": 1, "dayOfWeek": 3, "start": "12:00", "end": "13:00",
            "bookable": 1, "bookableOffsetMinutes": 90}]},
        {"id": 2, "name": "Yoga"}
      ],
      "plans": [
        {"id": 1, "courseId": 1, "name": "Annuale", "description": "Un anno intero", "price": 1234.5, "validityDays": 365},
        {"id": 2, "courseId": 1, "name": "", "description": "", "price": 35, "validityDays": 0}
      ]
    })"));
}

// A picture file as the desk would pick it.
inline QByteArray samplePng(QSize size = {900, 600}) {
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0x5b8def));
    p.setBrush(QColor(0xf5c26b));
    p.setPen(Qt::NoPen);
    p.drawEllipse(img.rect().center(), size.height() / 4, size.height() / 4);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The stand-in with the seed, a window for the sheets, dialogs and toasts,
// and the page's services on the stand-in's clock.
class CoursesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        velmaro::navigatorKey().install(&window);
        toasts = std::make_unique<testsupport::ToastLog>(velmaro::navigatorKey().toastHost());
        local.backend.clearRequests();
    }

    velmaro::CourseServices services() {
        velmaro::CourseServices s;
        s.files = &files;
        s.clock = &local.clock;
        return s;
    }

    template <typename T> T *topmost() {
        return qobject_cast<T *>(uikit::Overlay::topmost(&window));
    }

    // "PUT /shifts" and so on, since the last call; streams left out.
    QStringList takeRequests() {
        QStringList out;
        for (const auto &r : local.backend.requests())
            if (!r.target.startsWith("/stream"))
                out << QString::fromUtf8(r.method + ' ' + r.target);
        local.backend.clearRequests();
        return out;
    }
    // The body of the last request with this method and path start.
    velmaro::Json lastBody(const QByteArray &method, const QByteArray &target) const {
        const auto &all = local.backend.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->method == method && it->target.startsWith(target))
                return velmaro::json::parse(it->body);
        return velmaro::Json();
    }
    int count(const QByteArray &method, const QByteArray &target) const {
        int n = 0;
        for (const auto &r : local.backend.requests())
            n += r.method == method && r.target.startsWith(target);
        return n;
    }

    QString lastToastTitle() const { return toasts->titles.value(toasts->titles.size() - 1); }
    QString lastToastDescription() const {
        return toasts->descriptions.value(toasts->descriptions.size() - 1);
    }

    testsupport::LocalBackendStandIn local{seed()};
    standin::LocalBackend &backend = local.backend;
    testsupport::TestWindow window{QSize(1280, 800)};
    // Tells a request for a picture from one for any file.
    struct Files : testsupport::AnsweringFileDialog {
        QCoro::Task<std::optional<QString>> pickImage(QWidget *parent) override {
            ++imagesAsked;
            return pickFile(parent);
        }
        int imagesAsked = 0;
    } files;
    std::unique_ptr<testsupport::ToastLog> toasts;
};

} // namespace courses_test
