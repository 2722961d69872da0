/*
 * Builds the "Nuova Campagna" sheet from five cards and turns what it holds into a Comunication to
 * create. The channel tiles, the saved-filter choice and the recipients picker each feed sheet
 * state: _channel, _chosenFilter and _recipients. Choosing a saved filter fetches its members
 * through UserRepository, merges them into _recipients and rebuilds the picker over the merged
 * list, raising _generation. create() checks the name and recipients, builds the campaign with
 * campaign() and hands it to the shared deliveries, keeping any stored id so a retry reuses it.
 * The schedule and attachment cards are shown but closed to input.
 */
#include "velmaro/campaigns/comunication_sheet.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/controls/switch.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/spinner.h"
#include "ui_kit/fields/field.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/card.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/campaigns/comunication_style.h"
#include "velmaro/campaigns/recipients_picker.h"
#include "velmaro/frame/coming_soon_badge.h"
#include "velmaro/frame/comunication_deliveries.h"
#include "velmaro/frame/text_area_box.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/users_filter_provider.h"
#include "velmaro_core/repositories/user_repository.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmaro {

namespace {

// Height of the description box in text lines, passed to textAreaBox.
constexpr int kDescriptionLines = 3;

// One channel to choose: its icon over its label, framed; the chosen one in
// the primary colour. A channel not offered yet is dimmed and marked.
class ChannelTile : public QAbstractButton {
public:
    // A tile that is not offered is disabled, so clicks never reach it, and it also gets the badge
    // and a 50% opacity effect; the button text and accessible name carry the channel name
    // although the visible label is a child Text.
    ChannelTile(ComunicationChannel channel, bool offered) : _channel(channel) {
        setCheckable(true);
        setEnabled(offered);
        setCursor(offered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // With an Ignored horizontal policy and stretch 1 in the row, the tiles split the row
        // width equally whatever their width hint.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(toString(channel));
        setAccessibleName(toString(channel));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(10, 14, 10, 12);
        l->setSpacing(6);
        _icon = new uikit::Icon(ComunicationStyle::channelIcon(channel), 22,
                                uikit::Role::mutedForeground);
        l->addWidget(_icon, 0, Qt::AlignHCenter);
        _label = new uikit::Text(toString(channel), uikit::TextStyle::small);
        _label->setWeight(QFont::Medium);
        l->addWidget(_label, 0, Qt::AlignHCenter);
        if (!offered) {
            l->addWidget(new ComingSoonBadge, 0, Qt::AlignHCenter);
            auto *dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(0.5);
            setGraphicsEffect(dim);
        }
        // Both the check state and a theme change alter the icon colour, so both rerun _restyle;
        // the direct call makes the first paint already match.
        connect(this, &QAbstractButton::toggled, this, [this] { _restyle(); });
        connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, [this] { _restyle(); });
        _restyle();
    }
    ComunicationChannel channel() const { return _channel; }
    // The width of 150 is only nominal under the Ignored policy; the height follows the layout, so
    // a dimmed tile's badge row is counted.
    QSize sizeHint() const override { return {150, layout()->sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const uikit::Palette &c = uikit::themeColors();
        const qreal w = isChecked() ? 2 : 1;
        // The frame is inset by half the pen width so the stroke stays inside rect(): with a
        // checked pen of 2, the box shrinks by 1 on each side.
        const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(QPen(isChecked() ? c.primary : c.border, w));
        // A checked tile is filled with the primary colour at 7% alpha; the others stay
        // transparent so the card shows through.
        p.setBrush(isChecked() ? uikit::withAlpha(c.primary, 0.07) : QColor(Qt::transparent));
        p.drawRoundedRect(box, uikit::radius(), uikit::radius());
    }

private:
    void _restyle() {
        _icon->setRole(isChecked() ? uikit::Role::primary : uikit::Role::mutedForeground);
        update();
    }

    ComunicationChannel _channel;
    uikit::Icon *_icon;
    uikit::Text *_label;
};

// A card with a title, optionally marked "In arrivo".
uikit::Card *card(const QString &title, bool comingSoon = false) {
    auto *c = new uikit::Card;
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new uikit::Text(title, uikit::TextStyle::h4));
    // The badge sits right after the title; the stretch keeps both at the left edge.
    if (comingSoon) head->addWidget(new ComingSoonBadge);
    head->addStretch(1);
    c->body()->addLayout(head);
    return c;
}

// Small, word-wrapped text, muted by default; used for hints and for the numbered step titles of
// the recipients card.
uikit::Text *line(const QString &text, uikit::Role role = uikit::Role::mutedForeground) {
    auto *t = new uikit::Text(text, uikit::TextStyle::small, role);
    t->setWordWrap(true);
    return t;
}

// Shown at half strength and closed to input.
void offerLater(QWidget *w) {
    // The opacity effect is parented to w, and its 0.5 matches the dimming of a channel tile that
    // is not offered.
    w->setEnabled(false);
    auto *dim = new QGraphicsOpacityEffect(w);
    dim->setOpacity(0.5);
    w->setGraphicsEffect(dim);
}

} // namespace

// Uses the program-wide saved filters from usersFilterProvider().
ComunicationSheet::ComunicationSheet(QWidget *context, ComunicationRepository repository,
                                     ComunicationDeliveries &deliveries)
    : ComunicationSheet(context, repository, deliveries, usersFilterProvider()) {}

ComunicationSheet::ComunicationSheet(QWidget *context, ComunicationRepository repository,
                                     ComunicationDeliveries &deliveries,
                                     UsersFilterProvider &filters)
    : uikit::Sheet(context, uikit::Sheet::Side::right), _repository(repository),
      _deliveries(deliveries), _filters(filters) {
    // The extent is the content width plus 24 on each side: 600 + 48 = 648.
    setExtent(contentWidth + 2 * 24);
    setTitle(QStringLiteral("Nuova Campagna"),
             QStringLiteral("Configura contenuto, canale e destinatari. L'invio parte subito dopo "
                            "la creazione."));
    body()->setSpacing(16);
    body()->addWidget(_buildContentCard());
    body()->addWidget(_buildChannelCard());
    body()->addWidget(_buildScheduleCard());
    body()->addWidget(_buildAttachmentCard());
    // The recipients card stores its body layout in _recipientsBody, which _showPicker uses to
    // place and replace the picker.
    body()->addWidget(_buildRecipientsCard());
    body()->addStretch(1);

    // Each click starts a new create() task; _submitting makes any second one return at once.
    _create = addAction(QStringLiteral("Crea campagna"));
    connect(_create, &QPushButton::clicked, this, [this] { create(); });
}

QWidget *ComunicationSheet::_buildContentCard() {
    auto *c = card(QStringLiteral("Contenuto"));
    _name = new uikit::TextField(QStringLiteral("Nome campagna"),
                                 QStringLiteral("Es. Promozione estiva"));
    c->body()->addWidget(_name);
    _description = new QPlainTextEdit;
    _description->setObjectName(QStringLiteral("campaignDescription"));
    _description->setPlaceholderText(QStringLiteral("Breve descrizione della campagna "
                                                    "(facoltativa)"));
    // Tab moves focus out of the description instead of inserting a tab.
    _description->setTabChangesFocus(true);
    c->body()->addWidget(new uikit::Field(QStringLiteral("Descrizione"),
                                          textAreaBox(_description, kDescriptionLines)));
    return c;
}

QWidget *ComunicationSheet::_buildChannelCard() {
    auto *c = card(QStringLiteral("Canale di invio"));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (ComunicationChannel ch :
         {ComunicationChannel::email, ComunicationChannel::app, ComunicationChannel::whatsapp}) {
        // WhatsApp gets a tile but a disabled one; the tile checked at first is the one equal to
        // _channel, which is email by default.
        auto *tile = new ChannelTile(ch, ch != ComunicationChannel::whatsapp);
        tile->setChecked(ch == _channel);
        // Clicking an already checked tile unchecks it; setChannel then checks it again, so one
        // tile always stays chosen.
        connect(tile, &QAbstractButton::clicked, this, [this, ch] { setChannel(ch); });
        _tiles << tile;
        tiles->addWidget(tile, 1);
    }
    c->body()->addLayout(tiles);
    return c;
}

QAbstractButton *ComunicationSheet::channelTile(ComunicationChannel channel) const {
    // The static_cast holds because _tiles is filled only with ChannelTile; null when no tile has
    // that channel.
    for (auto *t : _tiles)
        if (static_cast<ChannelTile *>(t)->channel() == channel) return t;
    return nullptr;
}

void ComunicationSheet::setChannel(ComunicationChannel channel) {
    // WhatsApp is not sent from here yet.
    if (channel == ComunicationChannel::whatsapp) return;
    // Every tile is set from the new channel, which also clears the previous choice.
    _channel = channel;
    for (auto *t : _tiles)
        t->setChecked(static_cast<ChannelTile *>(t)->channel() == channel);
}

QWidget *ComunicationSheet::_buildScheduleCard() {
    auto *c = card(QStringLiteral("Programmazione"), true);
    c->body()->addWidget(line(QStringLiteral("Programma l'invio per una data futura invece che "
                                             "immediato")));
    auto *schedule = new uikit::Switch(QStringLiteral("Programma l'invio"));
    // The switch is disabled, so no schedule ever reaches campaign().
    schedule->setEnabled(false);
    c->body()->addWidget(schedule, 0, Qt::AlignLeft);
    return c;
}

QWidget *ComunicationSheet::_buildAttachmentCard() {
    auto *c = card(QStringLiteral("Allegato"), true);
    auto *file = new uikit::TextField({}, QStringLiteral("Nessun allegato selezionato"));
    file->setReadOnly(true);
    // The file field is dimmed by offerLater, while the Allega button below is only disabled.
    offerLater(file);
    auto *attach = new uikit::Button(QStringLiteral("Allega"), uikit::Button::Variant::secondary);
    attach->setIconName(QStringLiteral("paperclip"));
    attach->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(file, 1);
    row->addWidget(attach);
    c->body()->addLayout(row);
    return c;
}

QWidget *ComunicationSheet::_buildRecipientsCard() {
    auto *c = card(QStringLiteral("Destinatari"));
    _recipientsBody = c->body();
    _filterChoice = new QWidget;
    c->body()->addWidget(_filterChoice);
    _buildFilterChoice();
    // A change to the saved filters rebuilds the block inside the same _filterChoice widget, so
    // its place in the card stays.
    connect(&_filters, &UsersFilterProvider::changed, this, &ComunicationSheet::_buildFilterChoice);
    c->body()->addWidget(line(QStringLiteral("Cerca e spunta singolarmente i destinatari: si "
                                             "aggiungono a quelli scelti sopra, non li "
                                             "sostituiscono")));
    // With no picker yet, it goes at the end of the body, after the hint line.
    _showPicker();
    return c;
}

void ComunicationSheet::_buildFilterChoice() {
    // Rebuilt whenever the saved filters change; the choice stays when its
    // filter is still among them.
    delete _filterChoice->layout();
    // The old layout goes first, then the direct child widgets; the pointers into them are nulled
    // so that _setApplying skips them while nothing is saved.
    qDeleteAll(_filterChoice->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    _filterSelect = nullptr;
    _clearFilter = nullptr;
    _filterSpinner = nullptr;
    const auto &saved = _filters.savedFilters();
    // With nothing saved the block is hidden, and only the hint and the picker remain.
    _filterChoice->setVisible(!saved.isEmpty());
    if (saved.isEmpty()) return;

    auto *l = new QVBoxLayout(_filterChoice);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(line(QStringLiteral("1. Aggiungi in blocco da un filtro salvato (facoltativo)"),
                      uikit::Role::foreground));
    _filterSelect = new uikit::Select(QStringLiteral("Seleziona un filtro salvato"));
    int chosen = -1;
    for (int i = 0; i < saved.size(); ++i) {
        const UsersFilter &f = *saved[i];
        // Each option carries its index into savedFilters; a filter with no name or an empty one
        // shows as "Filtro".
        _filterSelect->addOption(f.name && !f.name->isEmpty() ? *f.name : QStringLiteral("Filtro"),
                                 i);
        // The earlier choice survives only if a filter equals it and has the same name, and the
        // first such match wins; otherwise it is dropped and the select shows nothing (index -1).
        if (_chosenFilter && chosen < 0 && *_chosenFilter == f && _chosenFilter->name == f.name)
            chosen = i;
    }
    if (chosen < 0) _chosenFilter.reset();
    _filterSelect->setCurrentIndex(chosen);
    // The index is checked again against the current list at activation time; the returned task is
    // not awaited.
    connect(_filterSelect, &uikit::Select::activated, this, [this](int index) {
        const auto &list = _filters.savedFilters();
        if (index < 0 || index >= list.size()) return;
        applyFilter(*list[index]);
    });
    _filterSpinner = new uikit::Spinner(18);
    _clearFilter = uikit::Button::iconOnly(QStringLiteral("x"), uikit::Button::Variant::ghost,
                                           uikit::Button::Size::iconSmall);
    _clearFilter->setToolTip(QStringLiteral("Togli il filtro"));
    connect(_clearFilter, &QPushButton::clicked, this, [this] {
        // Only the choice goes: the members it added stay chosen.
        _chosenFilter.reset();
        _filterSelect->setCurrentIndex(-1);
        // Called with zero it only refreshes visibility: with the index now -1 the clear button
        // hides.
        _setApplying(0);
    });
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(_filterSelect, 1);
    row->addWidget(_filterSpinner);
    row->addWidget(_clearFilter);
    l->addLayout(row);
    l->addWidget(new uikit::Separator);
    l->addWidget(line(QStringLiteral("2. Rifinisci la selezione a mano"), uikit::Role::foreground));
    _setApplying(0);
}

void ComunicationSheet::_setApplying(int delta) {
    // _applying counts filter fetches in flight, so overlapping applyFilter calls keep the spinner
    // until the last one ends; the count changes even when no select exists.
    _applying += delta;
    if (!_filterSelect) return;
    _filterSpinner->setVisible(_applying > 0);
    // The clear button shows only when idle with a filter chosen, e.g. _applying 0 and index 2.
    _clearFilter->setVisible(_applying == 0 && _filterSelect->currentIndex() >= 0);
}

void ComunicationSheet::_showPicker() {
    // A new picker takes the old one's place in the body; the first one goes at the end.
    const int at = _picker ? _recipientsBody->indexOf(_picker) : _recipientsBody->count();
    delete _picker;
    QPointer<ComunicationSheet> self(this);
    // The picker starts from the current _recipients and writes each new selection back into it,
    // through a QPointer so that nothing is written once the sheet is gone.
    _picker = new RecipientsPicker(_recipients, [self](QList<User> selection) {
        if (self) self->_recipients = std::move(selection);
    });
    _recipientsBody->insertWidget(at, _picker);
}

QCoro::Task<void> ComunicationSheet::applyFilter(UsersFilter filter) {
    QPointer<ComunicationSheet> self(this);
    // The choice is recorded before the fetch, so a rebuild of the filter choice during the wait
    // keeps it selected.
    _chosenFilter = filter;
    _setApplying(+1);
    QList<User> members;
    // Built apart: GCC 12 destroys a braced argument of a co_await twice.
    UserRepository::ListArgs args;
    args.filter = std::move(filter);
    try {
        members = co_await UserRepository::list(std::move(args));
    } catch (const std::exception &e) {
        // Once the sheet is gone, neither the counter nor the toast is touched.
        if (!self) co_return;
        _setApplying(-1);
        UiUtils::showDestructiveToast(e);
        co_return;
    }
    if (!self) co_return;
    // Into the selection as it is now: a member already there keeps its
    // place, the others follow in the order of the answer.
    QList<User> merged;
    QHash<int, qsizetype> at;
    // Current recipients without an id, or with an id already seen, are dropped here.
    for (const User &u : _recipients) {
        if (!u.id || at.contains(*u.id)) continue;
        at.insert(*u.id, merged.size());
        merged << u;
    }
    // A fetched member already present replaces that entry in place: recipients [7, 3] and an
    // answer [3, 9] give [7, 3 from the answer, 9]; members without an id are skipped.
    for (User &u : members) {
        if (!u.id) continue;
        if (const auto it = at.constFind(*u.id); it != at.cend()) {
            merged[*it] = std::move(u);
        } else {
            at.insert(*u.id, merged.size());
            merged << std::move(u);
        }
    }
    _recipients = std::move(merged);
    // _generation rises each time a filter's members arrive, as the picker is rebuilt below.
    ++_generation;
    _setApplying(-1);
    _showPicker();
}

Comunication ComunicationSheet::campaign() const {
    Comunication c;
    c.name = _name->text().trimmed();
    const QString description = _description->toPlainText().trimmed();
    // An empty description stays unset rather than becoming an empty string.
    if (!description.isEmpty()) c.description = description;
    // A missing name or surname becomes an empty string; e-mail and phone pass as they are, and
    // the last field is left unset.
    for (const User &u : _recipients)
        c.users.push_back(ComunicationUser{u.name.value_or(QString()),
                                           u.surname.value_or(QString()), u.email, u.phone,
                                           std::nullopt});
    // A new campaign is always active and on the chosen channel.
    c.status = ComunicationStatus::active;
    c.type = _channel;
    return c;
}

QCoro::Task<void> ComunicationSheet::create() {
    if (_submitting) co_return;
    // These checks only show a hint and leave the sheet as it is.
    if (_name->text().trimmed().isEmpty()) {
        UiUtils::showHintToast(QStringLiteral("Inserisci il nome della campagna"));
        co_return;
    }
    if (_recipients.isEmpty()) {
        UiUtils::showHintToast(QStringLiteral("Seleziona almeno un destinatario"));
        co_return;
    }
    Comunication c = campaign();
    // After a failed try that left the campaign stored, the same campaign.
    c.id = _keptId;
    // The flag and the button's loading state are cleared only on failure; on success the sheet
    // closes with done(true).
    _submitting = true;
    _create->setLoading(true);

    QPointer<ComunicationSheet> self(this);
    // The store and the send belong to the program's sends, not to this
    // sheet: closing it meanwhile stops neither.
    ComunicationDeliveries &deliveries = _deliveries;
    ComunicationRepository repository = _repository;
    // Built apart: GCC 12 destroys temporaries of a co_await expression twice.
    std::function<void(int)> kept = [self](int id) {
        if (self) self->_keptId = id;
    };
    try {
        co_await deliveries.create(repository, std::move(c), std::move(kept));
    } catch (const std::exception &e) {
        if (self) {
            _submitting = false;
            _create->setLoading(false);
        }
        // The error toast shows even when the sheet has closed in the meantime.
        UiUtils::showDestructiveToast(e);
        co_return;
    }
    if (self) done(true);
    // The success toast also shows whether or not the sheet is still open.
    UiUtils::showValidToast(QStringLiteral("Campagna creata, invio in corso..."));
}

} // namespace velmaro
