#include "ui_kit/fields/form.h"

#include "ui_kit/fields/field.h"
#include "ui_kit/layout/section_header.h"

#include <QVBoxLayout>

namespace uikit {

Form::Form(QWidget *parent) : QWidget(parent) {
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(16);
}

void Form::addWidget(QWidget *w) { _col->addWidget(w); }

void Form::addRow(std::initializer_list<QWidget *> widgets) {
    auto *r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(12);
    for (QWidget *w : widgets)
        r->addWidget(w, 1, Qt::AlignTop);
    _col->addLayout(r);
}

void Form::addSection(const QString &title, const QString &description) {
    if (_col->count() > 0) _col->addSpacing(8);
    _col->addWidget(sectionHeader(title, description));
}

void Form::addSpacing(int px) { _col->addSpacing(px); }

bool Form::validate() {
    bool ok = true;
    QWidget *firstBad = nullptr;
    auto check = [&](Validatable *v) {
        if (!v->validate()) {
            ok = false;
            if (!firstBad) firstBad = v->focusTarget();
        }
    };
    // Fields in layout order, nested ones included.
    for (Field *f : findChildren<Field *>())
        check(f);
    for (Validatable *v : _extra)
        check(v);
    if (firstBad) firstBad->setFocus(Qt::OtherFocusReason);
    return ok;
}

} // namespace uikit
