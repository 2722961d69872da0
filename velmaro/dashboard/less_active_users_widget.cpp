#include "velmaro/dashboard/less_active_users_widget.h"

#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QPointer>

namespace velmaro {

LessActiveUsersWidget::LessActiveUsersWidget(QWidget *parent)
    : CounterCard(QStringLiteral("Utenti poco attivi"), true, parent) {
    showBusy();
    _load();
}

QCoro::Task<void> LessActiveUsersWidget::_load() {
    QPointer<LessActiveUsersWidget> self(this);
    QString text;
    try {
        // Built apart: GCC 12 destroys a braced argument of a co_await twice.
        UserRepository::ListArgs args;
        args.filter.emplace();
        args.filter->idleDays = idleDays;
        const auto idle = co_await UserRepository::list(std::move(args));
        text = QString::number(idle.size());
    } catch (const std::exception &e) {
        qWarning() << "dashboard, idle members:" << errorText(e);
        text = QStringLiteral("-");
    }
    if (!self) co_return;
    showFigure(text);
    emit loaded();
}

} // namespace velmaro
