#include "ui_kit/fields/form.h"

#include "ui_kit/fields/field.h"
#include "ui_kit/layout/section_header.h"

#include <QVBoxLayout>

#include <algorithm>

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
    // Side by side, fields line up by their input boxes: beside labelled
    // fields, anything without a label starts as low as their boxes.
    int labelSpace = 0;
    for (QWidget *w : widgets)
        if (auto *f = qobject_cast<Field *>(w); f && f->hasLabel())
            labelSpace = std::max(labelSpace, f->labelSpace());
    for (QWidget *w : widgets) {
        auto *f = qobject_cast<Field *>(w);
        if (labelSpace == 0 || (f && f->hasLabel())) {
            r->addWidget(w, 1, Qt::AlignTop);
            continue;
        }
        auto *c = new QVBoxLayout;
        c->setContentsMargins(0, labelSpace, 0, 0);
        c->setSpacing(0);
        c->addWidget(w);
        c->addStretch(1);
        r->addLayout(c, 1);
    }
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
