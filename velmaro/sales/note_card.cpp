#include "velmaro/sales/note_card.h"
#include "velmaro/frame/text_bounds.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmaro {

NoteCard::NoteCard(const QString &text, const QString &placeholder, QWidget *parent)
    : uikit::Card(QStringLiteral("Note"), {}, parent) {
    _field = new QPlainTextEdit;
    _field->setPlainText(text);
    boundText(_field, text_bounds::note);
    _field->setPlaceholderText(placeholder);
    _field->setTabChangesFocus(true);
    const int line = _field->fontMetrics().lineSpacing();
    _field->setFixedHeight(line * 4 + 20);
    body()->addWidget(_field);
    connect(_field, &QPlainTextEdit::textChanged, this,
            [this] { emit changed(_field->toPlainText()); });
}

} // namespace velmaro
