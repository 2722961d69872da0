#include "velmaro/frame/metric_card.h"

#include "ui_kit/controls/text.h"

#include <QVBoxLayout>

namespace velmaro {

MetricCard::MetricCard(const QString &caption, QWidget *value, QWidget *parent)
    : uikit::Card(parent), _value(value) {
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(0);
    body()->setSpacing(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // QString::toUpper follows Unicode, so "Città" reads "CITTÀ".
    _caption =
        new uikit::Text(caption.toUpper(), uikit::TextStyle::caption, uikit::Role::mutedForeground);
    _caption->setPixelSize(10);
    _caption->setLetterSpacing(0.8);
    _caption->setWeight(QFont::Bold);
    body()->addWidget(_caption);
    body()->addWidget(_value);
}

} // namespace velmaro
