#include "ui_kit/fields/input_formatter.h"

#include <QLineEdit>
#include <QPointer>

namespace uikit {

EditValue editValueOf(const QLineEdit *edit) {
    if (edit->hasSelectedText()) {
        // Base and extent: the caret end is where the cursor stands.
        const int a = edit->selectionStart(), b = a + int(edit->selectedText().size());
        const int caret = edit->cursorPosition();
        return caret == a ? EditValue{edit->text(), b, a} : EditValue{edit->text(), a, b};
    }
    return EditValue::caretAt(edit->text(), edit->cursorPosition());
}

namespace {
class FormatterHook : public QObject {
public:
    FormatterHook(QLineEdit *edit, InputFormatter f)
        : QObject(edit), _edit(edit), _format(std::move(f)) {
        _last = editValueOf(edit);
        connect(edit, &QLineEdit::textEdited, this, &FormatterHook::_onEdited);
        // Text set by the program, and caret moves, become the next "before".
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!_inEdit) _last = editValueOf(_edit);
        });
        connect(edit, &QLineEdit::cursorPositionChanged, this, &FormatterHook::_track);
        connect(edit, &QLineEdit::selectionChanged, this, &FormatterHook::_track);
    }

private:
    void _track() {
        if (!_inEdit && _edit->text() == _last.text) _last = editValueOf(_edit);
    }
    void _onEdited(const QString &) {
        const EditValue now = editValueOf(_edit);
        const EditValue out = _format(_last, now);
        _inEdit = true;
        if (out.text != now.text) _edit->setText(out.text);
        const int caret = std::clamp(out.selectionEnd < 0 ? int(out.text.size()) : out.selectionEnd,
                                     0, int(out.text.size()));
        const int base = std::clamp(out.selectionStart < 0 ? caret : out.selectionStart, 0,
                                    int(out.text.size()));
        if (base != caret)
            _edit->setSelection(base, caret - base);
        else
            _edit->setCursorPosition(caret);
        _inEdit = false;
        _last = editValueOf(_edit);
    }

    QLineEdit *_edit;
    InputFormatter _format;
    EditValue _last;
    bool _inEdit = false;
};
} // namespace

void installFormatter(QLineEdit *edit, InputFormatter formatter) {
    new FormatterHook(edit, std::move(formatter));
}

} // namespace uikit
