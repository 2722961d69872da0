#include "velmaro/campaigns/quorra_send_dialog.h"

#include "tests/support/async.h"
#include "tests/support/widgets/answering_file_dialog.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/toast_host.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/overlays/overlay.h"
#include "velmaro/campaigns/quorra_api_provider.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmaro;
using namespace std::chrono_literals;

namespace {

User member(std::optional<QString> phone) {
    User u;
    u.name = "Giulia";
    u.surname = "Ferri";
    u.phone = std::move(phone);
    return u;
}

struct PhonesCase {
    const char *name;
    QList<User> members;
    QStringList phones;
};
void PrintTo(const PhonesCase &c, std::ostream *os) { *os << c.name; }

class PhoneList : public ::testing::TestWithParam<PhonesCase> {};

TEST_P(PhoneList, PutsTheCountryCodeBeforeEveryPhoneGiven) {
    EXPECT_EQ(QuorraSendDialog::phoneList(GetParam().members), GetParam().phones);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneList,
    ::testing::Values(
        PhonesCase{"in_the_given_order",
                   {member("3331234567"), member("3479876543")},
                   {"393331234567", "393479876543"}},
        PhonesCase{"absent_and_empty_left_out",
                   {member(std::nullopt), member("3331234567"), member(""), member("3400000000")},
                   {"393331234567", "393400000000"}},
        // Nothing is taken off or checked: a number written with its code gets
        // the code again, as the desk wrote it.
        PhonesCase{"country_code_already_there", {member("393331234567")}, {"39393331234567"}},
        PhonesCase{"blanks_dropped", {member(" 333 123 4567 ")}, {"393331234567"}},
        // A comma would make two numbers of one in the batch file.
        PhonesCase{"comma_inside",
                   {member("333 123,456"), member("340-111.22/33")},
                   {"39333123456", "393401112233"}},
        PhonesCase{"leading_plus_is_its_country_code",
                   {member("+39 333 1234567"), member("+41 79 123 45 67")},
                   {"393331234567", "41791234567"}},
        PhonesCase{"no_digits_left_out", {member("n.d."), member(" , "), member("+")}, {}},
        PhonesCase{"no_member_with_a_phone", {member(std::nullopt), member("")}, {}}),
    [](const auto &p) { return std::string(p.param.name); });

// A start of the sending program, recorded instead of made.
class RecordingRunner : public ProcessRunner {
public:
    void startDetached(const QString &, const QStringList &arguments, const QString &) override {
        if (failure) throw DetailedError(*failure, detail);
        starts << arguments;
    }
    std::optional<QString> failure;
    QString detail;
    QList<QStringList> starts;
};

class QuorraSendDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        navigatorKey().install(&window);
    }
    void TearDown() override {
        if (auto *host = navigatorKey().toastHost()) host->hide();
    }

    QuorraSendDialog *openDialog(QList<User> members) {
        auto *dialog = new QuorraSendDialog(&window, std::move(members), &provider, &files);
        dialog->open();
        testsupport::settle();
        return dialog;
    }
    QString phonesWritten() const {
        QFile f(QDir(root.path()).filePath("quorra/api/input/phones.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : "<missing>";
    }
    void click(QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton);
        testsupport::settle();
    }

    testsupport::TestWindow window{{1100, 760}};
    QTemporaryDir root;
    RecordingRunner runner;
    QuorraApi api{QDir(root.path()).filePath("quorra"), "abcdef", runner, systemFolderWatchers()};
    int qrDialogs = 0;
    QuorraApiProvider provider{api, [this](const QString &) { ++qrDialogs; }};
    testsupport::AnsweringFileDialog files;
};

TEST_F(QuorraSendDialogTest, ConfirmClosesTheDialogAndHandsTheBatchOver) {
    auto *dialog = openDialog({member("3331234567"), member(std::nullopt), member("3479876543")});
    QPointer<QuorraSendDialog> alive(dialog);
    dialog->messageEdit()->setPlainText("Ciao!\nDomani la palestra è chiusa.");
    files.answer = "/home/desk/Avviso chiusura.pdf";
    click(dialog->attachButton());
    ASSERT_EQ(dialog->attachmentField()->text(), "/home/desk/Avviso chiusura.pdf");

    click(dialog->confirmButton());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << "the dialog stays open";
    ASSERT_EQ(runner.starts.size(), 1);
    EXPECT_EQ(
        runner.starts[0],
        (QStringList{"sendMessages", "--file", "--message=Ciao!\\nDomani la palestra è chiusa.",
                     "--mediaPath=/home/desk/Avviso chiusura.pdf", "--apiKey=abcdef"}));
    EXPECT_EQ(phonesWritten(), "393331234567,393479876543");
}

TEST_F(QuorraSendDialogTest, AfterEliminaTheBatchGoesWithoutAttachment) {
    auto *dialog = openDialog({member("3331234567")});
    EXPECT_FALSE(dialog->removeButton()->isVisible());
    files.answer = "/home/desk/promo.jpg";
    click(dialog->attachButton());
    EXPECT_TRUE(dialog->removeButton()->isVisible());

    click(dialog->removeButton());
    EXPECT_EQ(dialog->attachmentField()->text(), "");
    EXPECT_FALSE(dialog->removeButton()->isVisible());

    click(dialog->confirmButton());
    ASSERT_EQ(runner.starts.size(), 1);
    EXPECT_EQ(runner.starts[0],
              (QStringList{"sendMessages", "--file", "--message=", "--apiKey=abcdef"}));
}

TEST_F(QuorraSendDialogTest, ACancelledOrFailedFileDialogKeepsThePath) {
    auto *dialog = openDialog({member("3331234567")});
    dialog->attachmentField()->setText("C:\\Users\\desk\\listino.pdf");
    files.answer = std::nullopt;
    click(dialog->attachButton());
    EXPECT_EQ(dialog->attachmentField()->text(), "C:\\Users\\desk\\listino.pdf");
    files.fails = true;
    click(dialog->attachButton());
    EXPECT_EQ(dialog->attachmentField()->text(), "C:\\Users\\desk\\listino.pdf");
    EXPECT_EQ(files.asked, 2);
    EXPECT_TRUE(dialog->removeButton()->isVisible());
}

TEST_F(QuorraSendDialogTest, AFailedHandOverShowsTheErrorAndNoProgress) {
    runner.failure = "Impossibile avviare quorra.exe: programma mancante o non eseguibile";
    runner.detail = "execve: No such file or directory";
    auto *dialog = openDialog({member("3331234567")});
    click(dialog->confirmButton());
    auto *toast = navigatorKey().toastHost()->currentToast();
    ASSERT_NE(toast, nullptr);
    auto *description = toast->findChild<uikit::Text *>("toastDescription");
    ASSERT_NE(description, nullptr);
    // The words the sending program's driver gives, without the class name
    // or the system call.
    EXPECT_EQ(description->text(), "Failed to send messages: Impossibile avviare quorra.exe: "
                                   "programma mancante o non eseguibile");
}

TEST_F(QuorraSendDialogTest, Screenshot) {
    auto *dialog = openDialog({member("3331234567")});
    dialog->messageEdit()->setPlainText(
        "Ciao! Da lunedì 3 giugno la sala pesi apre alle 7:00.\nTi aspettiamo!\nLo staff");
    files.answer = "C:\\Users\\Reception\\Documents\\Orari estate 2025.pdf";
    click(dialog->attachButton());
    testsupport::saveScreenshot(
        &window, "quorra_send_dialog",
        testsupport::PictureChecks{{"Conferma", "Allega", "Orari estate 2025.pdf"}});
}

TEST_F(QuorraSendDialogTest, ScreenshotEmpty) {
    openDialog({member("3331234567")});
    testsupport::saveScreenshot(&window, "quorra_send_dialog_empty",
                                testsupport::PictureChecks{{"Conferma", "Allega"}});
}

} // namespace

namespace {

// What the member sheet and the members page call.
TEST(QuorraSendDialogOpen, OpensOverTheWindowWithTheProgramsProvider) {
    QTemporaryDir home;
    qputenv("VELMARO_HOME", home.path().toUtf8());
    testsupport::useDeskKit();
    testsupport::TestWindow window;
    navigatorKey().install(&window);
    auto *dialog = QuorraSendDialog::openFor(&window, {member("3331234567")});
    testsupport::settle();
    EXPECT_EQ(uikit::Overlay::topmost(&window), dialog);
    EXPECT_EQ(quorraApiProvider().api().baseFolder(), QDir(home.path()).filePath("quorra"));
    dialog->dismiss();
}

} // namespace
