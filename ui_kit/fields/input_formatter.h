#pragma once

#include <QString>

#include <functional>

class QLineEdit;

namespace uikit {

// A line edit's text with its selection; the caret is selectionEnd. With no
// selection both ends are the caret; -1 means no caret at all.
struct EditValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    static EditValue caretAt(const QString &text, int caret) { return {text, caret, caret}; }
    bool operator==(const EditValue &) const = default;
};

// Rewrites each edit the user makes (typing, deleting, pasting) given the
// value before and after it. Text set by the program is not formatted.
using InputFormatter =
    std::function<EditValue(const EditValue &oldValue, const EditValue &newValue)>;

// Runs the formatter on every user edit of the line edit.
void installFormatter(QLineEdit *edit, InputFormatter formatter);

// The value a line edit shows now.
EditValue editValueOf(const QLineEdit *edit);

} // namespace uikit
