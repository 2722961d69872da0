#include "velmaro/frame/state_view.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"

#include <QVBoxLayout>

namespace velmaro {

void buildStateView(QWidget *w, const QString &icon, uikit::Role iconRole, const QString &message,
                    bool compact) {
    const auto m = StateViewMetrics::of(compact);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(16, m.padding, 16, m.padding);
    col->setSpacing(0);
    auto *i = new uikit::Icon(icon, m.iconSize, iconRole);
    i->setObjectName(QStringLiteral("stateIcon"));
    col->addWidget(i, 0, Qt::AlignHCenter);
    col->addSpacing(m.gap);
    auto *t = new uikit::Text(message, compact ? uikit::TextStyle::small : uikit::TextStyle::body,
                              uikit::Role::mutedForeground);
    t->setAlignment(Qt::AlignHCenter);
    t->setWordWrap(true);
    t->setObjectName(QStringLiteral("stateMessage"));
    col->addWidget(t);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

} // namespace velmaro
