#pragma once

#include "tests/support/async.h"
#include "tests/support/qt_print.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/toast_host.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/csv_utils.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/shared/users_list_provider.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velmaro {
inline void PrintTo(const DateTime &d, std::ostream *os) { *os << d.toIso8601().toStdString(); }
} // namespace velmaro

namespace entries_test {

inline QString repeat(const char *c, int n) { return QString::fromUtf8(c).repeated(n); }

// Four members (one note of 80 characters, one of 81) and the entries of 14
// and 15 May 2024, one of a member the list does not hold.
inline velmaro::Json seed() {
    using velmaro::Json;
    Json users = Json::array();
    users.push_back({{"id", 1},
                     {"name", "Mario"},
                     {"surname", "Rossi"},
                     {"publicNote", repeat("a", 80).toStdString()}});
    users.push_back({{"id", 2},
                     {"name", "Anna"},
                     {"surname", "De Luca"},
                     {"publicNote", repeat("b", 81).toStdString()}});
    users.push_back({{"id", 3}, {"name", "Luca "}, {"surname", nullptr}, {"publicNote", ""}});
    users.push_back({{"id", 4}, {"name", "Giulia"}, {"surname", "Neri"}});
    const auto entry = [](int id, int user, const char *date, const char *response, Json reasons) {
        return Json{{"id", id},     {"userId", user},       {"subscriptionId", 1},
                    {"date", date}, {"response", response}, {"notEntryReasons", reasons}};
    };
    Json entries = Json::array();
    entries.push_back(entry(1, 1, "2024-05-15T08:00:00.000", "valid", Json::array()));
    entries.push_back(entry(2, 2, "2024-05-15T08:30:00.000", "notValid",
                            Json::array({"certificatoMedicoScaduto", "rateNonSaldate"})));
    entries.push_back(entry(3, 99, "2024-05-15T09:15:00.000", "valid", nullptr));
    entries.push_back(
        entry(4, 3, "2024-05-15T09:40:00.000", "notValid", Json::array({"abbonamentoScaduto"})));
    entries.push_back(entry(5, 4, "2024-05-14T18:05:00.000", "valid", Json::array()));
    return Json{{"users", users}, {"entries", entries}};
}

// Hands the export a folder, or cancels like the dialog's "Annulla".
class FakeFolderPicker : public velmaro::CsvUtils::FolderPicker {
public:
    explicit FakeFolderPicker(std::optional<QString> answer, int *asked)
        : _answer(std::move(answer)), _asked(asked) {}
    std::optional<QString> pickFolder() override {
        ++*_asked;
        return _answer;
    }

private:
    std::optional<QString> _answer;
    int *_asked;
};

// The stand-in with the seed on 15 May 2024 at 10:00, the members list
// loaded from it, a window for the toasts and a folder for the exports.
class EntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        velmaro::navigatorKey().install(&window);
        testsupport::runTask(users.list());
        local.backend.clearRequests();
    }
    void TearDown() override { velmaro::CsvUtils::setFolderPicker(nullptr); }

    void pickFolder(std::optional<QString> answer) {
        velmaro::CsvUtils::setFolderPicker(
            std::make_unique<FakeFolderPicker>(std::move(answer), &foldersAsked));
    }

    QString toastTitle() const {
        auto *toast = velmaro::navigatorKey().toastHost()->currentToast();
        if (!toast) return {};
        return toast->findChild<uikit::Text *>(QStringLiteral("toastTitle"))->text();
    }
    QString toastDescription() const {
        auto *toast = velmaro::navigatorKey().toastHost()->currentToast();
        if (!toast) return {};
        auto *d = toast->findChild<uikit::Text *>(QStringLiteral("toastDescription"));
        return d ? d->text() : QString();
    }

    QStringList takeRequests() { return local.takeRequests(); }

    testsupport::LocalBackendStandIn local{seed()};
    velmaro::FixedClock &clock = local.clock;
    velmaro::UsersListProvider users;
    testsupport::TestWindow window;
    QTemporaryDir folder;
    int foldersAsked = 0;
};

} // namespace entries_test
