#include "velmaro/courses/plan_list_tile.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/courses/plan_dialog.h"
#include "velmaro/courses/tint_box.h"
#include "velmaro/frame/count_text.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/repositories/plan_repository.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace velmaro {

PlanListTile::PlanListTile(std::shared_ptr<Plan> plan, QWidget *parent)
    : TappableRow(parent), _plan(std::move(plan)) {
    connect(this, &TappableRow::tapped, this, [this] { _edit(); });

    _name = new uikit::Text(_plan->name.isEmpty() ? QStringLiteral("-") : _plan->name,
                            uikit::TextStyle::body);
    _name->setWeight(QFont::DemiBold);
    _name->setElided(true);
    _description = new uikit::Text({}, uikit::TextStyle::small, uikit::Role::mutedForeground);
    if (_plan->description.isEmpty()) {
        // Plain, so the dash keeps the muted colour it is given.
        _description->setText(QStringLiteral("-"));
        _description->setItalic(true);
    } else {
        _description->setText(_plan->description);
        _description->setElided(true);
    }

    auto *badges = uikit::row({_buildBadge(QStringLiteral("wallet"), euroPrefix(_plan->price)),
                               _buildBadge(QStringLiteral("calendar-days"),
                                           countText(_plan->validityDays, QStringLiteral("giorno"),
                                                     QStringLiteral("giorni"))),
                               uikit::Item::fill()},
                              8);

    _deleteButton = uikit::Button::iconOnly(
        QStringLiteral("trash-2"), uikit::Button::Variant::outline, uikit::Button::Size::iconSmall);
    _deleteButton->setIconColor(uikit::themeColors().destructiveText);
    _deleteButton->setToolTip(QStringLiteral("Elimina piano"));
    connect(_deleteButton, &QPushButton::clicked, this, [this] { _delete(); });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(_name);
    texts->addWidget(_description);
    texts->addSpacing(4);
    texts->addLayout(badges);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 12);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    row->addWidget(_deleteButton, 0, Qt::AlignVCenter);
}

QWidget *PlanListTile::_buildBadge(const QString &icon, const QString &text) {
    _badges << text;
    auto *box = new TintBox(uikit::Role::primary, 0.08, 0, 6);
    auto *label = new uikit::Text(text, uikit::TextStyle::caption, uikit::Role::primary);
    label->setWeight(QFont::DemiBold);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(new uikit::Icon(icon, 12, uikit::Role::primary));
    row->addWidget(label);
    return box;
}

QCoro::Task<void> PlanListTile::_edit() {
    QPointer<PlanListTile> self(this);
    auto *dialog = new PlanDialog(_plan, _plan->courseId, window());
    co_await dialog->openAndWait();
    if (self) emit changed();
}

namespace {
QCoro::Task<void> removePlan(int id, QPointer<PlanListTile> row) {
    co_await PlanRepository::remove(id);
    navigatorKey().pop();
    if (row) emit row->changed();
}
} // namespace

QCoro::Task<void> PlanListTile::_delete() {
    if (!_plan->id) co_return;
    const int id = *_plan->id;
    QPointer<PlanListTile> self(this);
    // A failure shows the error toast and keeps the dialog open: the plan stays.
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<QCoro::Task<void>()> action = [id, self] { return removePlan(id, self); };
    co_await UiUtils::showConfirmDialog(action,
                                        QStringLiteral("Sicuro di voler eliminare il pacchetto?"));
}

} // namespace velmaro
