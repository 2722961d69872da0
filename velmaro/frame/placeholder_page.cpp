#include "velmaro/frame/placeholder_page.h"

#include "velmaro/frame/coming_soon_badge.h"
#include "velmaro/frame/state_view.h"

#include <QVBoxLayout>

namespace velmaro {

PlaceholderPage::PlaceholderPage(const QString &name, const QString &icon, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("placeholder:") + name);
    auto *state = new QWidget;
    buildStateView(state, icon, uikit::Role::mutedForeground, name, false);
    auto *stateColumn = static_cast<QVBoxLayout *>(state->layout());
    stateColumn->addSpacing(10);
    stateColumn->addWidget(new ComingSoonBadge, 0, Qt::AlignHCenter);

    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(state);
    column->addStretch(1);
}

} // namespace velmaro
