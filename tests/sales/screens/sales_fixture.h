#pragma once

#include "tests/support/async.h"
#include "tests/support/qt_print.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/answering_folder_picker.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/overlays/overlay.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigator_key.h"

#include <QTest>

#include <gtest/gtest.h>

namespace sales_test {

// Members, plans and products with six sales around 15 May 2024, 10:00:
//  1 today, paid, the yearly plan sold at 300 (it costs 320 now) and two
//    protein bars at 1 and 1.5;
//  2 today, partly paid in two instalments, one of them paid;
//  3 yesterday, pending, of a member the backend does not hold;
//  4 two days ago, partly paid, instalments on but none in the list;
//  5 five days ago, paid, instalments off but two in the list;
//  6 in April, pending.
inline velmaro::Json seed() {
    return testsupport::parse(R"({
      "users": [
        {"id": 1, "name": "Mario", "surname": "Rossi", "birthday": "1980-01-01",
         "subscriptionExpiration": "2024-12-31", "affiliationExpiration": "2024-12-31",
         "medicalCertificateExpiration": "2024-12-31"},
        {"id": 2, "name": "Anna", "surname": "De Luca"},
        {"id": 3, "name": "Luca"}
      ],
      "subscriptions": [
        {"id": 1, "userId": 1, "courseId": 1, "planId": 1, "expiration": "2025-05-15", "badgeCode": "0001"}
      ],
      "courses": [{"id": 1, "name": "Sala pesi"}],
      "plans": [
        {"id": 1, "courseId": 1, "name": "Annuale", "description": "Un anno", "price": 320, "validityDays": 365},
        {"id": 2, "courseId": 1, "name": "Mensile", "description": "Un mese", "price": 50, "validityDays": 30}
      ],
      "products": [
        {"id": 1, "name": "Acqua", "description": "Naturale 0,5 l", "price": 1.0},
        {"id": 2, "name": "Barretta proteica", "description": "", "price": 2.5},
        {"id": 3, "name": "Shaker", "description": null, "price": 12.5}
      ],
      "sales": [
        {"id": 1, "date": "2024-05-15T09:00:00.000", "userId": 1, "completed": 1, "total": 302.5,
         "paymentMethod": "card", "planId": 1, "note": "Pagato alla reception",
         "products": [{"name": "Annuale", "description": "Un anno", "price": 300},
                      {"id": 2, "name": "Barretta proteica", "price": 1.0},
                      {"id": 2, "name": "Barretta proteica", "price": 1.5}]},
        {"id": 2, "date": "2024-05-15T08:30:00.000", "userId": 2, "completed": 2, "total": 135.5,
         "paymentMethod": "cash", "installmentsEnabled": 1,
         "products": [{"name": "Quota di iscrizione", "price": 100}, {"name": "Tesseramento", "price": 35.5}],
         "installments": [{"id": 1, "total": 67.75, "expiration": "2024-05-15", "completed": 1},
                          {"id": 2, "total": 67.75, "expiration": "2024-06-15", "completed": 0}]},
        {"id": 3, "date": "2024-05-14T18:00:00.000", "userId": 99, "completed": 0, "total": 1.0,
         "paymentMethod": "bankTransfer", "products": [{"id": 1, "name": "Acqua", "price": 1.0}]},
        {"id": 4, "date": "2024-05-13T10:00:00.000", "userId": 3, "completed": 2, "total": 50,
         "paymentMethod": "card", "planId": 2, "installmentsEnabled": 1, "installments": [],
         "products": [{"id": 0, "name": "Mensile", "description": "Pacchetto da 30 giorni", "price": 50}]},
        {"id": 5, "date": "2024-05-10T10:00:00.000", "userId": 1, "completed": 1, "total": 2.5,
         "paymentMethod": "cash", "installmentsEnabled": 0,
         "products": [{"id": 2, "name": "Barretta proteica", "price": 2.5}],
         "installments": [{"id": 3, "total": 1.25, "expiration": "2024-06-10", "completed": 1},
                          {"id": 4, "total": 1.25, "expiration": "2024-07-10", "completed": 1}]},
        {"id": 6, "date": "2024-04-01T10:00:00.000", "userId": 2, "completed": 0, "total": 100,
         "paymentMethod": "cash", "products": [{"name": "Quota di iscrizione", "price": 100}]}
      ]
    })");
}

inline void click(QWidget *w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    testsupport::settle();
}

// Every request since the last call, "GET /sales?..." with the query decoded.
inline QStringList takeRequests(standin::LocalBackend &backend) {
    QStringList out;
    for (const auto &r : backend.requests())
        out << QString::fromUtf8(r.method + ' ' + QByteArray::fromPercentEncoding(r.target));
    backend.clearRequests();
    return out;
}

// The two themes every picture is taken in.
struct ThemeCase {
    const char *name;
    uikit::ThemeData (*theme)();
};
inline void PrintTo(const ThemeCase &c, std::ostream *os) { *os << c.name; }
inline auto themes() {
    return ::testing::Values(ThemeCase{"light", &velmaro::lightTheme},
                             ThemeCase{"dark", &velmaro::darkTheme});
}
inline std::string themeName(const ::testing::TestParamInfo<ThemeCase> &p) { return p.param.name; }
inline void useTheme(const ThemeCase &c) { uikit::Theme::instance().setData(c.theme()); }

// The sales page's world: a window with its toasts and the local backend
// stand-in with the seed above, on 15 May 2024 at 10:00.
class SalesTest : public ::testing::Test {
protected:
    explicit SalesTest(const velmaro::Json &data = seed()) : local(data) {}

    void SetUp() override {
        testsupport::useDeskKit();
        velmaro::navigatorKey().install(&window);
        toasts = std::make_unique<testsupport::ToastLog>(velmaro::navigatorKey().toastHost());
    }
    void TearDown() override {
        velmaro::CsvUtils::setFolderPicker(nullptr);
        if (auto *host = velmaro::navigatorKey().toastHost()) host->hide();
        while (auto *o = uikit::Overlay::topmost(&window))
            delete o;
        uikit::Theme::instance().setData(velmaro::lightTheme());
    }

    QStringList requests() { return takeRequests(local.backend); }
    uikit::Overlay *topmost() { return uikit::Overlay::topmost(&window); }
    template <typename T> T *waitForOverlay() {
        T *found = nullptr;
        testsupport::waitUntil([&] { return (found = qobject_cast<T *>(topmost())) != nullptr; });
        return found;
    }

    testsupport::TestWindow window{{1280, 800}};
    testsupport::LocalBackendStandIn local;
    velmaro::FixedClock &clock = local.clock;
    std::unique_ptr<testsupport::ToastLog> toasts;
};

} // namespace sales_test
