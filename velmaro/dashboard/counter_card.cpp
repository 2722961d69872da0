#include "velmaro/dashboard/counter_card.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"

namespace velmaro {

CounterCard::CounterCard(const QString &caption, bool withViewButton, QWidget *parent)
    : DashboardCard(caption, parent) {
    title()->setRole(uikit::Role::mutedForeground);
    if (withViewButton) {
        _view = new uikit::Button(QStringLiteral("Visualizza"), uikit::Button::Variant::outline);
        _view->setSize(uikit::Button::Size::small);
        connect(_view, &QPushButton::clicked, this, &CounterCard::viewRequested);
        setSideWidget(_view);
    }
}

void CounterCard::showFigure(const QString &text) {
    showContent(new uikit::Text(text, uikit::TextStyle::figure));
}

QString CounterCard::figure() const {
    const auto *text = qobject_cast<uikit::Text *>(content());
    return text ? text->text() : QString();
}

} // namespace velmaro
