#include "velmaro/sales/select_user_section.h"

#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/cross_fade.h"
#include "ui_kit/layout/scroll_area.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/sales/waiting_view.h"
#include "velmaro/shared/member_validation.h"
#include "velmaro/shared/user_list_tile.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/repositories/entry_repository.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace velmaro {

namespace {
constexpr qint64 kRecentSecs = 48 * 60 * 60;
constexpr int kNewestEntries = 10;
} // namespace

SelectUserSection::SelectUserSection(SelectAction onSelect, const Clock &clock, QWidget *parent)
    : QWidget(parent), _onSelect(std::move(onSelect)), _clock(clock),
      _members(usersListProvider()) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 16, 24, 16);
    col->setSpacing(12);
    _search = new uikit::TextField({}, QStringLiteral("Cerca un utente..."));
    _search->setLeadingIcon(QStringLiteral("search"));
    _search->setMaximumWidth(420);
    connect(_search, &uikit::TextField::textEdited, this, &SelectUserSection::_runSearch);
    col->addWidget(_search);
    _body = new uikit::CrossFade(200);
    col->addWidget(_body, 1);
    _runSearch({});
}

void SelectUserSection::_runSearch(const QString &text) {
    _state = State::loading;
    _body->setWidget(waitingView());
    // No delay: every keystroke asks, and only the latest answer is shown.
    _load(++_generation, text.trimmed());
}

QCoro::Task<QList<User>> SelectUserSection::recentMembers(DateTime now) {
    const EntryRepository::ListArgs args{.startDate = now.addSecs(-kRecentSecs), .endDate = now};
    QList<Entry> entries = co_await EntryRepository::list(args);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return b.date.isBefore(a.date); });
    if (entries.size() > kNewestEntries) entries.resize(kNewestEntries);
    const QDate today = now.toLocal().date();
    const bool anyToday = std::any_of(entries.begin(), entries.end(), [&](const Entry &e) {
        return e.date.toLocal().date() == today;
    });
    QList<User> members;
    QSet<int> seen;
    for (const Entry &entry : std::as_const(entries)) {
        if (seen.contains(entry.userId)) continue;
        seen.insert(entry.userId);
        const std::optional<User> member = co_await UserRepository::get(entry.userId);
        if (member) members.push_back(*member);
    }
    if (!anyToday) members.clear();
    co_return members;
}

QCoro::Task<void> SelectUserSection::_load(quint64 generation, QString text) {
    QPointer<SelectUserSection> self(this);
    QList<User> members;
    // Named, not a braced temporary in the co_await: GCC 12 destroys those early.
    const UserRepository::ListArgs args{.q = text};
    try {
        if (text.isEmpty())
            members = co_await recentMembers(_clock.now());
        else
            members = co_await UserRepository::list(args);
    } catch (const std::exception &e) {
        // Shown as an empty list.
        qWarning() << "sale member list:" << errorText(e);
        members.clear();
    }
    if (!self || generation != _generation) co_return;
    _showMembers(std::move(members), text);
    emit loaded();
}

void SelectUserSection::_showMembers(QList<User> members, const QString &text) {
    if (members.isEmpty()) {
        _state = State::empty;
        _emptyText = text.isEmpty() ? QStringLiteral("Nessun accesso per oggi")
                                    : QStringLiteral("Nessun utente trovato");
        _body->setWidget(new NoItemsWidget(QStringLiteral("users"), _emptyText));
        return;
    }
    _state = State::list;
    auto *list = new QWidget;
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const User &member : std::as_const(members)) {
        UserListTile::Options options;
        options.membersList = &_members;
        options.border = true;
        options.onSelect = [this](const std::shared_ptr<User> &chosen) {
            if (_onSelect) _onSelect(*chosen);
        };
        // Judged at the wizard's time, as its member card is.
        options.fetchesValidation = false;
        auto *row = new UserListTile(std::make_shared<User>(member), std::move(options));
        _validate(row);
        col->addWidget(row);
    }
    col->addStretch(1);
    _body->setWidget(uikit::scrollArea(list));
}

QCoro::Task<void> SelectUserSection::_validate(UserListTile *row) {
    QPointer<UserListTile> alive(row);
    const ValidationResult result = co_await MemberValidation::fetchAt(row->member(), _clock);
    if (alive) alive->setValidation(result);
}

QList<UserListTile *> SelectUserSection::rows() const {
    if (_state != State::list || !_body->widget()) return {};
    return _body->widget()->findChildren<UserListTile *>();
}

} // namespace velmaro
