#pragma once

#include "ui_kit/layout/card.h"

class QPlainTextEdit;

namespace velmaro {

// "Note": the sale's note in a multi-line field.
class NoteCard : public uikit::Card {
    Q_OBJECT
public:
    NoteCard(const QString &text, const QString &placeholder = {}, QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return _field; }

signals:
    // Each change of the text.
    void changed(const QString &text);

private:
    QPlainTextEdit *_field;
};

} // namespace velmaro
