// Renders every kit component and every shared view in both themes to PNGs
// under the build tree's screenshots/, for people to look at.
#include "tests/frame/fixtures.h"
#include "tests/support/async.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"

#include "ui_kit/controls/badge.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/calendar.h"
#include "ui_kit/controls/checkbox.h"
#include "ui_kit/controls/navigation_row.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/controls/stepper.h"
#include "ui_kit/controls/switch.h"
#include "ui_kit/controls/tab_view.h"
#include "ui_kit/controls/tabs.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/progress_bar.h"
#include "ui_kit/feedback/shimmer.h"
#include "ui_kit/feedback/spinner.h"
#include "ui_kit/feedback/toast_host.h"
#include "ui_kit/fields/date_range_picker.h"
#include "ui_kit/fields/form.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/card.h"
#include "ui_kit/layout/list_row.h"
#include "ui_kit/layout/page.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/overlays/popover.h"
#include "ui_kit/overlays/sheet.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/coming_soon_badge.h"
#include "velmaro/frame/error_state_widget.h"
#include "velmaro/frame/money_input_formatter.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/frame/shad_date_text_form_field.h"
#include "velmaro/frame/time_formatter.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/frame/user_circle_avatar.h"
#include "velmaro/frame/user_image.h"
#include "velmaro/frame/validation_badge.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <coroutine>

using namespace uikit;
using namespace velmaro;
using testsupport::TestWindow;
using VR = ValidationResponse;
using VW = ValidationResponseWarnings;

namespace {

struct GalleryTheme {
    const char *name;
    Brightness brightness;
};
void PrintTo(const GalleryTheme &t, std::ostream *os) { *os << t.name; }

const FixedClock &galleryClock() {
    static FixedClock c(DateTime::fromLocal(2024, 10, 15, 9, 30));
    return c;
}

Text *caption(const QString &t) {
    auto *c = new Text(t, TextStyle::caption, Role::mutedForeground);
    c->setWeight(QFont::Medium);
    return c;
}

// A page-like surface with a title and the pieces in rows.
QWidget *section(const QString &title, QWidget *content) {
    auto *card = new Card(title);
    card->body()->addWidget(content);
    return card;
}

// A member row as the members list will show it.
ListRow *memberRow(const QString &name, const QString &surname, VR response, const QString &birth,
                   int flags) {
    auto *r = new ListRow;
    r->addLeading(new ValidationBadge(testsupport::validation(response), false));
    User u = testsupport::member(name, surname);
    if (flags & 1) u.flagged = 1;
    if (flags & 2) u.forceBlock = 1;
    if (flags & 4) u.fendra = 1;
    r->addLeading(new UserCircleAvatar(u));
    r->setTitle(QStringLiteral("%1 %2").arg(name, surname).trimmed());
    r->setSubtitle(birth.isEmpty() ? QStringLiteral("Data di nascita non disponibile") : birth,
                   QStringLiteral("cake"));
    auto *del = Button::iconOnly(QStringLiteral("trash-2"), Button::Variant::outline,
                                 Button::Size::iconSmall);
    del->setIconColor(themeColors().destructiveText);
    r->addTrailing(del);
    r->setBorder(true);
    r->setClickable(true);
    return r;
}

QWidget *buttonsPanel() {
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    const std::pair<const char *, Button::Variant> variants[] = {
        {"Primaria", Button::Variant::primary},    {"Secondaria", Button::Variant::secondary},
        {"Contorno", Button::Variant::outline},    {"Discreta", Button::Variant::ghost},
        {"Elimina", Button::Variant::destructive}, {"Collegamento", Button::Variant::link}};
    // Rows: normal, with an icon, small, large, under the mouse, disabled.
    int col = 0;
    for (const auto &[label, v] : variants) {
        const QString text = QString::fromUtf8(label);
        auto *withIcon = new Button(text, v);
        withIcon->setIconName(v == Button::Variant::destructive ? QStringLiteral("trash-2")
                                                                : QStringLiteral("plus"));
        auto *small = new Button(text, v);
        small->setSize(Button::Size::small);
        auto *large = new Button(text, v);
        large->setSize(Button::Size::large);
        auto *hovered = new Button(text, v);
        hovered->setAttribute(Qt::WA_UnderMouse);
        auto *disabled = new Button(text, v);
        disabled->setEnabled(false);
        int r = 0;
        for (Button *b : {new Button(text, v), withIcon, small, large, hovered, disabled})
            grid->addWidget(b, r++, col, Qt::AlignLeft | Qt::AlignVCenter);
        ++col;
    }
    grid->setColumnStretch(col, 1);
    auto *loading = new Button(QStringLiteral("Salvataggio"), Button::Variant::primary);
    loading->setLoading(true);
    // Given the keyboard focus once the window is shown (it shows its ring).
    auto *focused = new Button(QStringLiteral("Con il focus"), Button::Variant::outline);
    focused->setObjectName(QStringLiteral("focused"));
    auto *icons = row({Button::iconOnly(QStringLiteral("pencil"), Button::Variant::outline),
                       Button::iconOnly(QStringLiteral("trash-2"), Button::Variant::outline),
                       Button::iconOnly(QStringLiteral("ellipsis"), Button::Variant::ghost),
                       Button::iconOnly(QStringLiteral("chevron-left"), Button::Variant::ghost,
                                        Button::Size::iconSmall),
                       Button::iconOnly(QStringLiteral("chevron-right"), Button::Variant::ghost,
                                        Button::Size::iconSmall),
                       loading, focused, Item::fill()});
    static_cast<Button *>(icons->itemAt(1)->widget())->setIconColor(themeColors().destructiveText);
    auto *big = new Button(QStringLiteral("Sorvik"), Button::Variant::primary);
    big->setIconName(QStringLiteral("monitor"));
    big->setFixedHeight(45);
    big->setFullWidth(true);
    auto *col2 = column({grid, icons, big}, 14);
    return wrap(col2);
}

QWidget *badgesPanel() {
    auto *bozza = new Badge(QStringLiteral("Bozza"), Badge::Variant::destructive);
    bozza->setPixelSize(10);
    auto *r = row({new Badge(QStringLiteral("Saldata"), Badge::Variant::success),
                   new Badge(QStringLiteral("In sospeso"), Badge::Variant::warning),
                   new Badge(QStringLiteral("Annullata"), Badge::Variant::destructive),
                   new Badge(QStringLiteral("Nuovo"), Badge::Variant::primary),
                   new Badge(QStringLiteral("Corso"), Badge::Variant::secondary),
                   new Badge(QStringLiteral("Email"), Badge::Variant::outline), new ComingSoonBadge,
                   bozza, Item::fill()},
                  8);
    return wrap(r);
}

QWidget *togglesPanel() {
    auto *on = new Switch(QStringLiteral("Mostra statistiche"));
    on->setChecked(true);
    auto *off = new Switch(QStringLiteral("Backup alla chiusura"));
    auto *c1 = new Checkbox(QStringLiteral("Abbonamento scaduto"));
    c1->setChecked(true);
    auto *c2 = new Checkbox(QStringLiteral("Certificato medico assente"));
    auto *disabled = new Switch(QStringLiteral("Sync in app"));
    disabled->setEnabled(false);
    auto *tabs = new Tabs;
    tabs->setTabs({QStringLiteral("Profilo"), QStringLiteral("Documenti"),
                   QStringLiteral("Abbonamento"), QStringLiteral("Vendite"),
                   QStringLiteral("Accessi")});
    tabs->setCurrentIndex(2);
    auto *stepper =
        new Stepper({QStringLiteral("Seleziona utente"), QStringLiteral("Seleziona prodotti"),
                     QStringLiteral("Pagamento")});
    stepper->setCurrent(1);
    stepper->setMinimumWidth(520);
    auto *view = new TabView;
    const std::pair<const char *, const char *> pages[] = {
        {"Profilo", "Giulia Bianchi, nata il 12/03/1990 a Roma"},
        {"Abbonamento", "Open annuale, scade il 31/12/2024"},
        {"Accessi", "12 accessi negli ultimi 30 giorni"}};
    for (const auto &[label, text] : pages)
        view->addTab(QString::fromUtf8(label),
                     new Text(QString::fromUtf8(text), TextStyle::body, Role::mutedForeground));
    view->setCurrentIndex(1);
    view->setFixedWidth(520);
    return wrap(column({row({on, off, disabled, Item::fill()}, 24), row({c1, c2, Item::fill()}, 24),
                        row({tabs, Item::fill()}), stepper, row({view, Item::fill()})},
                       16));
}

QWidget *feedbackPanel() {
    auto *determinate = new ProgressBar;
    determinate->setIndeterminate(false);
    determinate->setValue(0.62);
    determinate->setFixedWidth(220);
    auto *shimmers =
        row({new Shimmer(QSize(4, 40), 4), new Shimmer(QSize(50, 50), 12),
             wrap(column({new Shimmer(QSize(180, 14), 4), new Shimmer(QSize(120, 12), 4)}, 8)),
             Item::fill()},
            12);
    return wrap(column(
        {row({caption(QStringLiteral("Indeterminata")), new AppProgressIndicator, Item::fill()},
             12),
         row({caption(QStringLiteral("Determinata")), determinate, new Spinner(20), new Spinner(16),
              Item::fill()},
             12),
         shimmers, new Separator},
        16));
}

QWidget *rowsPanel() {
    auto *nav = column({}, 5);
    const std::pair<const char *, const char *> entries[] = {{"Dashboard", "layout-dashboard"},
                                                             {"Accessi", "door-open"},
                                                             {"Utenti", "users"},
                                                             {"Corsi", "calendar-days"}};
    int i = 0;
    for (const auto &[label, icon] : entries) {
        auto *r = new NavigationRow(QString::fromUtf8(label), QString::fromLatin1(icon));
        r->setSelected(i++ == 2);
        nav->addWidget(r);
    }
    auto *navBox = wrap(nav);
    navBox->setFixedWidth(220);

    auto *list = column({}, 0);
    list->addWidget(memberRow(QStringLiteral("Giulia"), QStringLiteral("Bianchi"), VR::valid,
                              QStringLiteral("12/03/1990"), 0));
    list->addWidget(memberRow(QStringLiteral("Marco"), QStringLiteral("Esposito"), VR::warnings,
                              QStringLiteral("12/03/1990"), 1 | 4));
    list->addWidget(memberRow(QString(), QString(), VR::notValid, QString(), 2));
    return wrap(row({navBox, Item(wrap(list), 1)}, 24));
}

QWidget *fieldsPanel() {
    auto *form = new Form;
    auto *name = new TextField(QStringLiteral("Nome"), QStringLiteral("Mario"));
    name->setText(QStringLiteral("Giulia"));
    auto *mail = new TextField(QStringLiteral("Email"), QStringLiteral("nome@esempio.it"));
    mail->setValidator(
        [](const QString &) { return QStringLiteral("Indirizzo email non valido"); });
    mail->setText(QStringLiteral("giulia@"));
    mail->validate();
    form->addRow({name, mail});
    auto *search = new TextField({}, QStringLiteral("Cerca utente..."));
    search->setLeadingIcon(QStringLiteral("search"));
    search->setMaximumWidth(300);
    auto *time = new TextField(QStringLiteral("Inizio"), QStringLiteral("HH:mm"));
    time->setInputFormatter(&TimeFormatter::format);
    time->setText(QStringLiteral("09:30"));
    auto *money = new TextField(QStringLiteral("Prezzo"), QStringLiteral("0.00"));
    money->setInputFormatter(moneyInputFormatter);
    money->setText(QStringLiteral("1,234.50"));
    form->addRow({search, time, money});
    ShadDateTextFormField::Params p;
    p.label = QStringLiteral("Scadenza certificato medico");
    p.initialValue = DateTime::fromLocal(2024, 11, 14);
    p.clock = &galleryClock();
    auto *date = new ShadDateTextFormField(p);
    ShadDateTextFormField::Params p2;
    p2.label = QStringLiteral("Data di nascita");
    p2.required = true;
    p2.clock = &galleryClock();
    auto *date2 = new ShadDateTextFormField(p2);
    date2->validate();
    auto *sel = new Select(QStringLiteral("Stato vendita"));
    for (const char *o : {"Tutte", "Saldate", "In sospeso", "Saldate in parte"})
        sel->addOption(QString::fromUtf8(o));
    sel->setMinimumWidth(150);
    auto *selField = new Field(QStringLiteral("Stato"), sel);
    form->addRow({date, date2, selField});
    auto *range = new DateRangePicker;
    range->setFixedWidth(250);
    range->setRange(QDate(2024, 10, 3), QDate(2024, 10, 5));
    auto *emptySel = new Select(QStringLiteral("Seleziona corso"));
    emptySel->setMinimumWidth(180);
    auto *sexSel = new Select(QStringLiteral("Seleziona sesso"));
    sexSel->setOptions({{QStringLiteral("Maschio"), {}}, {QStringLiteral("Femmina"), {}}});
    sexSel->setCurrentIndex(1);
    sexSel->setClearable(true);
    form->addWidget(wrap(row({range, emptySel, sexSel, Item::fill()}, 10)));
    return form;
}

// The members page as the screens will build it, to judge the kit together.
QWidget *samplePage(QWidget *filters = nullptr) {
    auto *page = new Page(QStringLiteral("Utenti"));
    if (filters) page->top()->addWidget(filters);
    auto *search = new TextField({}, QStringLiteral("Cerca utente..."));
    search->setLeadingIcon(QStringLiteral("search"));
    search->setFixedWidth(300);
    page->leading()->addWidget(search);
    auto *filter = new Button(QStringLiteral("Filtra"), Button::Variant::outline);
    filter->setIconName(QStringLiteral("list-filter"));
    page->leading()->addWidget(filter);
    auto *exp = new Button(QStringLiteral("Esporta Utenti"), Button::Variant::outline);
    exp->setIconName(QStringLiteral("download"));
    page->leading()->addWidget(exp);
    auto *send = new Button(QStringLiteral("Nuovo Invio"), Button::Variant::secondary);
    send->setIconName(QStringLiteral("send"));
    auto *add = new Button(QStringLiteral("Nuovo Utente"), Button::Variant::primary);
    add->setIconName(QStringLiteral("user-plus"));
    page->actions()->addWidget(send);
    page->actions()->addWidget(add);
    auto *count =
        new Text(QStringLiteral("5 utenti trovati"), TextStyle::small, Role::mutedForeground);
    auto *list = column({count}, 0);
    list->setContentsMargins(0, 12, 0, 0);
    list->addSpacing(6);
    list->addWidget(memberRow(QStringLiteral("Giulia"), QStringLiteral("Bianchi"), VR::valid,
                              QStringLiteral("12/03/1990"), 0));
    list->addWidget(memberRow(QStringLiteral("Marco"), QStringLiteral("Esposito"), VR::warnings,
                              QStringLiteral("01/07/1985"), 1));
    list->addWidget(memberRow(QStringLiteral("Sara"), QStringLiteral("Ricci"), VR::notValid,
                              QStringLiteral("23/11/2001"), 0));
    list->addWidget(
        memberRow(QStringLiteral("Luca"), QStringLiteral("Romano"), VR::valid, QString(), 2 | 4));
    list->addWidget(memberRow(QStringLiteral("Chiara"), QStringLiteral("Colombo"), VR::warnings,
                              QStringLiteral("05/05/1979"), 0));
    list->addStretch(1);
    page->body()->addLayout(list, 1);

    // The menu column beside it.
    auto *menu = new QWidget;
    menu->setFixedWidth(230);
    auto *mcol = new QVBoxLayout(menu);
    mcol->setContentsMargins(16, 22, 16, 16);
    mcol->setSpacing(5);
    mcol->addWidget(new Text(QStringLiteral("Menu"), TextStyle::h4, Role::mutedForeground));
    mcol->addSpacing(6);
    const std::pair<const char *, const char *> entries[] = {{"Dashboard", "layout-dashboard"},
                                                             {"Accessi", "door-open"},
                                                             {"Utenti", "users"},
                                                             {"Corsi", "calendar-days"},
                                                             {"Vendite", "shopping-cart"},
                                                             {"Comunicazioni", "message-square"}};
    for (const auto &[label, icon] : entries) {
        auto *r = new NavigationRow(QString::fromUtf8(label), QString::fromLatin1(icon));
        r->setSelected(QString::fromUtf8(label) == QStringLiteral("Utenti"));
        mcol->addWidget(r);
    }
    mcol->addSpacing(8);
    mcol->addWidget(new Separator);
    mcol->addSpacing(8);
    auto *sorvik = new Button(QStringLiteral("Sorvik"));
    sorvik->setIconName(QStringLiteral("monitor"));
    sorvik->setFixedHeight(45);
    sorvik->setFullWidth(true);
    auto *sale = new Button(QStringLiteral("Nuova vendita"));
    sale->setIconName(QStringLiteral("shopping-cart"));
    sale->setFixedHeight(45);
    sale->setFullWidth(true);
    mcol->addWidget(sorvik);
    mcol->addSpacing(6);
    mcol->addWidget(sale);
    mcol->addStretch(1);
    auto *shell = new QWidget;
    auto *srow = new QHBoxLayout(shell);
    srow->setContentsMargins(0, 0, 0, 0);
    srow->setSpacing(0);
    srow->addWidget(menu);
    srow->addWidget(new Separator(Qt::Vertical));
    srow->addWidget(page, 1);
    return shell;
}

QWidget *sharedViewsPanel(testsupport::FakePhotos &photos) {
    auto *avatars = row({}, 14);
    User a = testsupport::member(QStringLiteral("Giulia"), QStringLiteral("Bianchi"));
    User b = testsupport::member(QString(), QString());
    User c = testsupport::member(QStringLiteral("marco"), QStringLiteral("esposito"));
    c.flagged = 1;
    c.fendra = 1;
    User d = testsupport::member(QStringLiteral("Luca"), QStringLiteral("Romano"));
    d.forceBlock = 1;
    User e = testsupport::member(QStringLiteral("Sara"), QStringLiteral("Ricci"));
    e.imagePath = QStringLiteral("users/4/image.png");
    e.flagged = 1;
    e.forceBlock = 1;
    e.fendra = 1;
    for (const User &u : {a, b, c, d, e})
        avatars->addWidget(new UserCircleAvatar(u));
    avatars->addStretch(1);

    User none = a;
    User loading = a;
    loading.imagePath = QStringLiteral("slow/photo.png");
    User photo = a;
    photo.imagePath = QStringLiteral("users/4/image.png");
    auto *images =
        row({new UserImage(none), new UserImage(loading), new UserImage(photo), Item::fill()}, 16);

    auto *badges = column({}, 10);
    badges->addWidget(new ValidationBadge(testsupport::validation(VR::valid), true));
    badges->addWidget(
        new ValidationBadge(testsupport::validation(VR::warnings, {VW::certificatoMedicoInScadenza,
                                                                   VW::affiliazioneAssente}),
                            true));
    badges->addWidget(new ValidationBadge(
        testsupport::validation(VR::notValid, {VW::abbonamentoScaduto, VW::certificatoMedicoAssente,
                                               VW::affiliazioneAssente, VW::iscrizioneAssente,
                                               VW::accessiDisponibiliEsauriti}),
        true));
    badges->addWidget(new ValidationBadge(testsupport::validation(VR::notValid), true));
    auto *bars =
        row({new ValidationBadge(testsupport::validation(VR::valid), false),
             new ValidationBadge(testsupport::validation(VR::warnings), false),
             new ValidationBadge(testsupport::validation(VR::notValid), false), Item::fill()},
            8);
    badges->addLayout(bars);

    auto *states = row({}, 12);
    auto *s1 = new Card;
    s1->body()->addWidget(
        new NoItemsWidget(QStringLiteral("inbox"), QStringLiteral("Nessuna vendita trovata")));
    auto *s2 = new Card;
    s2->body()->addWidget(
        new ErrorStateWidget(QStringLiteral("Errore nel caricamento delle vendite")));
    auto *s3 = new Card;
    s3->body()->addWidget(
        new NoItemsWidget(QStringLiteral("users"), QStringLiteral("Nessun utente trovato"), true));
    s3->body()->addWidget(new ErrorStateWidget(QStringLiteral("Errore nel caricamento"), true));
    states->addWidget(s1, 1);
    states->addWidget(s2, 1);
    states->addWidget(s3, 1);

    auto *misc =
        row({caption(QStringLiteral("AppProgressIndicator")), new AppProgressIndicator,
             caption(QStringLiteral("ComingSoonBadge")), new ComingSoonBadge, Item::fill()},
            14);
    return wrap(column({avatars, images, badges, states, misc}, 20));
}

// An answer that never comes.
struct Never {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

class Gallery : public ::testing::TestWithParam<GalleryTheme> {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        Theme::instance().setData(GetParam().brightness == Brightness::dark ? darkTheme()
                                                                            : lightTheme());
        photos.files[QStringLiteral("users/4/image.png")] = testsupport::samplePhotoPng();
        // Photos under slow/ never arrive, to show a view that is loading.
        setPhotoFetcher([fetch = photos.fetcher()](QString path) -> QCoro::Task<QByteArray> {
            if (path.startsWith(QStringLiteral("slow/"))) co_await Never{};
            co_return co_await fetch(path);
        });
    }
    void TearDown() override {
        setPhotoFetcher([](QString) -> QCoro::Task<QByteArray> { co_return {}; });
    }

    QString shot(QWidget *w, const char *name,
                 const std::optional<testsupport::PictureChecks> &checks = std::nullopt) {
        const QString path = testsupport::saveScreenshot(
            w,
            QStringLiteral("%1_%2").arg(QString::fromLatin1(name),
                                        QString::fromLatin1(GetParam().name)),
            checks);
        EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
        return path;
    }

    testsupport::FakePhotos photos;
};

// A window with the page behind the layers under test; filters, when given,
// go in the page's row under its title.
struct Scene {
    TestWindow window{QSize(1280, 800)};
    explicit Scene(QWidget *filters = nullptr) {
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(samplePage(filters));
        navigatorKey().install(&window);
        testsupport::settle();
    }
};

TEST_P(Gallery, Controls) {
    TestWindow w(QSize(1180, 1330));
    auto *col = new QVBoxLayout;
    col->setContentsMargins(28, 24, 28, 24);
    col->setSpacing(16);
    col->addWidget(new Text(QStringLiteral("Componenti"), TextStyle::h1));
    col->addWidget(section(QStringLiteral("Pulsanti"), buttonsPanel()));
    col->addWidget(section(QStringLiteral("Etichette"), badgesPanel()));
    col->addWidget(section(QStringLiteral("Interruttori, schede e passi"), togglesPanel()));
    col->addWidget(section(QStringLiteral("Attese"), feedbackPanel()));
    col->addWidget(section(QStringLiteral("Righe"), rowsPanel()));
    col->addStretch(1);
    w.setLayout(col);
    w.activateWindow();
    testsupport::settle();
    w.findChild<Button *>(QStringLiteral("focused"))->setFocus(Qt::TabFocusReason);
    shot(&w, "kit_controls",
         testsupport::PictureChecks{
             {"Componenti", "Pulsanti", "Primaria", "Collegamento", "Con il focus", "Saldata",
              "In sospeso", "Bozza", "Mostra statistiche", "Abbonamento scaduto", "Documenti",
              "Seleziona prodotti", "Open annuale, scade il 31/12/2024", "Indeterminata",
              "Dashboard", "Giulia Bianchi", "Data di nascita non disponibile"}});
}

TEST_P(Gallery, Fields) {
    TestWindow w(QSize(1000, 470));
    auto *col = new QVBoxLayout(&w);
    col->setContentsMargins(28, 24, 28, 24);
    col->addWidget(section(QStringLiteral("Campi"), fieldsPanel()));
    col->addStretch(1);
    shot(&w, "kit_fields",
         testsupport::PictureChecks{{"Campi", "Nome", "Giulia", "Indirizzo email non valido",
                                     "Cerca utente...", "09:30", "1,234.50",
                                     "Scadenza certificato medico", "Data di nascita", "Stato",
                                     "Seleziona corso", "Femmina"}});
}

TEST_P(Gallery, SharedViews) {
    TestWindow w(QSize(1000, 980));
    auto *col = new QVBoxLayout(&w);
    col->setContentsMargins(28, 24, 28, 24);
    col->addWidget(section(QStringLiteral("Viste condivise"), sharedViewsPanel(photos)));
    col->addStretch(1);
    // Every photo is in but the one that never comes.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        int loading = 0;
        for (auto *img : w.findChildren<UserImage *>())
            if (img->state() == PhotoLoader::State::loading) ++loading;
        return loading == 1;
    }));
    shot(&w, "shared_views",
         testsupport::PictureChecks{{"Viste condivise", "Nessuna vendita trovata",
                                     "Errore nel caricamento delle vendite",
                                     "Nessun utente trovato"}});
}

TEST_P(Gallery, Page) {
    Scene s;
    shot(&s.window, "sample_page",
         testsupport::PictureChecks{{"Menu", "Utenti", "5 utenti trovati", "Marco Esposito"}});
}

TEST_P(Gallery, SideSheet) {
    Scene s;
    auto *sheet = new Sheet(&s.window, Sheet::Side::right);
    sheet->setExtent(460);
    sheet->setTitle(QStringLiteral("Filtra utenti"),
                    QStringLiteral("Restringi l'elenco con uno o più criteri."));
    auto *form = new Form;
    form->addSection(QStringLiteral("Corso"),
                     QStringLiteral("Includi gli utenti che fanno parte di un corso specifico"));
    auto *course = new Select(QStringLiteral("Seleziona corso"));
    course->addOption(QStringLiteral("Pilates"));
    form->addWidget(course);
    form->addSection(QStringLiteral("Abbonamento"));
    form->addWidget(new Select(QStringLiteral("Seleziona stato abbonamento")));
    form->addWidget(new Checkbox(QStringLiteral("Abbonamento scaduto")));
    form->addWidget(new Checkbox(QStringLiteral("Certificato medico scaduto")));
    form->addSection(QStringLiteral("Attributi"));
    form->addRow({new TextField(QStringLiteral("Età minima"), QStringLiteral("18")),
                  new TextField(QStringLiteral("Età massima"), QStringLiteral("65"))});
    sheet->body()->addWidget(form);
    sheet->body()->addStretch(1);
    sheet->addAction(QStringLiteral("Salva filtro"), Button::Variant::outline);
    sheet->addAction(QStringLiteral("Applica"));
    sheet->open();
    shot(&s.window, "kit_side_sheet",
         testsupport::PictureChecks{
             {"Filtra utenti", "Abbonamento scaduto", "Età minima", "Salva filtro", "Applica"}});
    sheet->dismiss();
}

TEST_P(Gallery, BottomSheetWithStepper) {
    Scene s;
    auto *sheet = new Sheet(&s.window, Sheet::Side::bottom);
    sheet->setTitle(QStringLiteral("Nuova vendita"));
    auto *stepper =
        new Stepper({QStringLiteral("Seleziona utente"), QStringLiteral("Seleziona prodotti"),
                     QStringLiteral("Riepilogo")});
    sheet->body()->addWidget(stepper);
    auto *search = new TextField({}, QStringLiteral("Cerca un utente..."));
    search->setLeadingIcon(QStringLiteral("search"));
    sheet->body()->addWidget(search);
    sheet->body()->addWidget(
        new NoItemsWidget(QStringLiteral("users"), QStringLiteral("Nessun utente trovato")));
    sheet->body()->addStretch(1);
    sheet->addAction(QStringLiteral("Indietro"), Button::Variant::outline);
    sheet->addAction(QStringLiteral("Avanti"));
    sheet->open();
    shot(&s.window, "kit_bottom_sheet",
         testsupport::PictureChecks{{"Nuova vendita", "Seleziona utente", "Riepilogo",
                                     "Cerca un utente...", "Nessun utente trovato", "Indietro",
                                     "Avanti"}});
    sheet->dismiss();
}

TEST_P(Gallery, ConfirmDialog) {
    Scene s;
    auto task =
        UiUtils::showConfirmDialog([]() -> QCoro::Task<void> { co_return; },
                                   QStringLiteral("Sicuro di voler eliminare il pacchetto?"));
    shot(&s.window, "confirm_dialog",
         testsupport::PictureChecks{
             {"Conferma azione", "Sicuro di voler eliminare il pacchetto?", "Conferma"}});
    navigatorKey().pop();
    testsupport::runTask(std::move(task));
}

TEST_P(Gallery, Popovers) {
    auto *host = new QWidget;
    auto *l = new QHBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    auto *sel = new Select(QStringLiteral("Stato vendita"));
    for (const char *o : {"Tutte", "Saldate", "In sospeso", "Saldate in parte"})
        sel->addOption(QString::fromUtf8(o));
    sel->setCurrentIndex(2);
    sel->setFixedWidth(180);
    ShadDateTextFormField::Params p;
    p.initialValue = DateTime::fromLocal(2024, 10, 15);
    p.quickButtons = true;
    p.clock = &galleryClock();
    p.selectableDayPredicate = [](const DateTime &d) { return d.date().dayOfWeek() != 7; };
    auto *date = new ShadDateTextFormField(p);
    date->setFixedWidth(220);
    auto *city = new Select(QStringLiteral("Seleziona comune"));
    city->setSearchable(true, QStringLiteral("Cerca comune..."));
    for (const char *c :
         {"Roma", "Rovigo", "Rosignano Marittimo", "Rozzano", "Ronchi dei Legionari", "Rho"})
        city->addOption(QString::fromUtf8(c));
    city->setFixedWidth(200);
    l->addWidget(sel);
    l->addWidget(date);
    l->addWidget(city);
    l->addStretch(1);
    Scene s(host);
    sel->openList();
    shot(&s.window, "kit_select_open",
         testsupport::PictureChecks{
             {"In sospeso", "Saldate in parte", "Seleziona comune", "Utenti"}});
    sel->closeList();
    date->openCalendar();
    // October 2024 from Monday 30 September, Sundays refused.
    shot(&s.window, "kit_date_field_calendar", testsupport::PictureChecks{{"15/10/2024", "31"}});
    date->closeCalendar();
    city->openList();
    auto *search = s.window.findChild<QLineEdit *>(QString(), Qt::FindChildrenRecursively);
    for (auto *e : s.window.findChildren<QLineEdit *>())
        if (e->placeholderText() == QStringLiteral("Cerca comune...")) search = e;
    search->setText(QStringLiteral("ro"));
    shot(&s.window, "kit_select_search",
         testsupport::PictureChecks{{"Cerca comune...", "ro", "Rosignano Marittimo"}});
    QTest::keyClicks(search, QStringLiteral("x"));
    shot(&s.window, "kit_select_no_match", testsupport::PictureChecks{{"Nessun risultato"}});
    city->closeList();
}

TEST_P(Gallery, DateRange) {
    Scene s;
    auto *picker = new DateRangePicker;
    picker->setParent(&s.window);
    picker->setGeometry(500, 140, 250, 36);
    picker->show();
    picker->setRange(QDate(2024, 10, 3), QDate(2024, 10, 9));
    picker->calendar()->setToday(QDate(2024, 10, 15));
    picker->openCalendar();
    // Placed by hand over the page's header.
    shot(&s.window, "kit_date_range", testsupport::PictureChecks{{"Utenti", "31"}, {picker}});
}

TEST_P(Gallery, Toasts) {
    Scene s;
    UiUtils::showDestructiveToast(
        std::make_exception_ptr(velmaro::Exception(QStringLiteral("Utente non trovato"))));
    shot(&s.window, "toast_destructive", testsupport::PictureChecks{{"Utente non trovato"}});
    UiUtils::showValidToast(QStringLiteral("Esportazione terminata con successo"));
    shot(&s.window, "toast_valid",
         testsupport::PictureChecks{{"Esportazione terminata con successo"}});
    UiUtils::showLoadingToast(QStringLiteral("Backup in corso"), false);
    shot(&s.window, "toast_loading", testsupport::PictureChecks{{"Backup in corso"}});
    UiUtils::hideToast();
}

TEST_P(Gallery, ContextMenu) {
    TestWindow w(QSize(300, 200));
    QMenu menu(&w);
    menu.addAction(icon(QStringLiteral("copy"), themeColors().foreground), QStringLiteral("Copia"));
    menu.addAction(QStringLiteral("Seleziona tutto"));
    menu.addSeparator();
    auto *del = menu.addAction(icon(QStringLiteral("trash-2"), themeColors().destructiveText),
                               QStringLiteral("Elimina"));
    del->setEnabled(false);
    menu.popup(w.mapToGlobal(QPoint(20, 20)));
    testsupport::settle();
    // Qt's menu paints its items: the check can read none of them.
    shot(&menu, "kit_context_menu", testsupport::PictureChecks{});
    menu.close();
}

INSTANTIATE_TEST_SUITE_P(Themes, Gallery,
                         ::testing::Values(GalleryTheme{"light", Brightness::light},
                                           GalleryTheme{"dark", Brightness::dark}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
