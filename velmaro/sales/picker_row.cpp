#include "velmaro/sales/picker_row.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmaro {

PickerRow::PickerRow(const QString &iconName, const QString &name, const QString &detail,
                     QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (!iconName.isEmpty())
        row->addWidget(new uikit::Icon(iconName, 20, uikit::Role::mutedForeground));
    auto *title = new uikit::Text(name, uikit::TextStyle::body);
    title->setWeight(QFont::Bold);
    title->setElided(true);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _detail = new uikit::Text(detail, uikit::TextStyle::small, uikit::Role::mutedForeground);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(title);
    text->addWidget(_detail);
    row->addLayout(text, 1);
    _add = new uikit::Button(QStringLiteral("Aggiungi"), uikit::Button::Variant::outline);
    _add->setIconName(QStringLiteral("plus"));
    _add->setSize(uikit::Button::Size::small);
    connect(_add, &QPushButton::clicked, this, &PickerRow::added);
    row->addWidget(_add);
}

} // namespace velmaro
