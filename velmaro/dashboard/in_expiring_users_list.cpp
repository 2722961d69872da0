#include "velmaro/dashboard/in_expiring_users_list.h"

#include "ui_kit/controls/select.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "velmaro/dashboard/in_expiring_users_model.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/shared/user_list_tile.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>

namespace velmaro {

namespace {
constexpr int kWarningWidth = 250, kDaysWidth = 200;

// The height of a member row, measured once on a row that asks nothing.
int rowHeight() {
    static const int height = [] {
        UserListTile probe(std::make_shared<User>(), {.fetchesValidation = false});
        return std::max(1, probe.sizeHint().height());
    }();
    return height;
}
} // namespace

const std::vector<ValidationResponseWarnings> &InExpiringUsersList::warnings() {
    using W = ValidationResponseWarnings;
    static const std::vector<W> list = {W::abbonamentoInScadenza, W::iscrizioneInScadenza,
                                        W::affiliazioneInScadenza, W::certificatoMedicoInScadenza};
    return list;
}

const QList<int> &InExpiringUsersList::dayChoices() {
    static const QList<int> list = {10, 30, 60, 90, 120, 180};
    return list;
}

InExpiringUsersList::InExpiringUsersList(UsersListProvider &users, SecureStorage &storage,
                                         QWidget *parent)
    : DashboardCard(QStringLiteral("Utenti in scadenza"), parent), _users(users),
      _daysPreference(PreferencesKeys::inExpiringFiltersDays, storage) {
    title()->setTextStyle(uikit::TextStyle::h3);
    _warning = new uikit::Select(QStringLiteral("Seleziona motivo"));
    _warning->setMaximumWidth(kWarningWidth);
    for (const auto w : warnings())
        _warning->addOption(label(w), int(w));
    _days = new uikit::Select(QStringLiteral("Seleziona giorni validità"));
    _days->setMaximumWidth(kDaysWidth);
    for (const int d : dayChoices())
        _days->addOption(QString::number(d), d);
    _days->setCurrentValue(_daysPreference.typed<int>());
    headerActions()->addWidget(_warning);
    headerActions()->addWidget(_days);

    connect(_warning, &uikit::Select::activated, this, [this](int index) {
        if (index < 0)
            _chosen.reset();
        else
            _chosen = static_cast<ValidationResponseWarnings>(_warning->currentValue().toInt());
        _reload();
    });
    connect(_days, &uikit::Select::activated, this, [this](int index) {
        if (index < 0) return;
        _daysPreference.write(_days->currentValue().toInt(), false);
        _reload();
    });
    _reload();
}

QList<std::shared_ptr<User>> InExpiringUsersList::shownMembers() const {
    return _model ? _model->members() : QList<std::shared_ptr<User>>{};
}

void InExpiringUsersList::_reload() {
    _list = nullptr;
    _model = nullptr;
    showBusy();
    _load(++_generation, _chosen ? std::vector{*_chosen} : warnings());
}

QCoro::Task<void> InExpiringUsersList::_load(quint64 generation,
                                             std::vector<ValidationResponseWarnings> wanted) {
    QPointer<InExpiringUsersList> self(this);
    QList<User> members;
    try {
        // Built apart: GCC 12 destroys a braced argument of a co_await twice.
        UserRepository::ListArgs args;
        args.filter.emplace();
        args.filter->validationResponseWarnings = std::move(wanted);
        members = co_await UserRepository::list(std::move(args));
    } catch (const std::exception &e) {
        qWarning() << "dashboard, members about to expire:" << errorText(e);
        members.clear();
    }
    if (!self || generation != _generation) co_return;
    _showMembers(std::move(members));
    emit loaded();
}

void InExpiringUsersList::_showMembers(QList<User> members) {
    if (members.isEmpty()) {
        showContent(new NoItemsWidget(QStringLiteral("users"),
                                      QStringLiteral("Nessun utente trovato"), true));
        return;
    }
    auto *list = new uikit::LazyListView;
    _model = new InExpiringUsersModel(std::move(members), list);
    list->setRowHeight(rowHeight());
    auto *model = _model;
    list->setRowFactory([this, model](int row) -> QWidget * {
        return new UserListTile(model->memberAt(row),
                                {.membersList = &_users, .deleteEnabled = true, .border = true});
    });
    _list = list;
    // The rows come with the model: placed in the card first, they are built
    // once, at the list's own size and already under the page's style.
    showContent(list);
    list->setModel(_model);
}

} // namespace velmaro
