#include "velmaro/frame/text_bounds.h"

#include "ui_kit/fields/text_field.h"
#include "velmaro/frame/ui_utils.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <functional>

namespace velmaro {

QString text_bounds::noticeText(int max) {
    return QStringLiteral("Massimo %1 caratteri: il testo in più è stato tagliato").arg(max);
}

namespace {

// The bound takes hold when the user starts an edit, so that a longer text
// the program shows (a record stored before there were bounds) is never cut
// behind the desk's back. A user's edit that then leaves the field at its
// bound had its rest (of a paste) cut by the line edit itself.
class LineBound : public QObject {
public:
    LineBound(QLineEdit *edit, int max, std::function<void()> notice)
        : QObject(edit), _edit(edit), _max(max), _notice(std::move(notice)) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (text.size() >= _max) _notice();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::MouseButtonPress:
            _apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void _apply() {
        const int bound = std::max(_max, int(_edit->text().size()));
        if (_edit->maxLength() == bound) return;
        // A new bound sets the text again: the selection and the caret of the
        // edit about to happen come back as they were.
        const int start = _edit->selectionStart();
        const int length = int(_edit->selectedText().size());
        const int caret = _edit->cursorPosition();
        _edit->setMaxLength(bound);
        if (start >= 0 && length > 0) {
            if (caret == start)
                _edit->setSelection(start + length, -length);
            else
                _edit->setSelection(start, length);
        } else {
            _edit->setCursorPosition(caret);
        }
    }

    QLineEdit *_edit;
    int _max;
    std::function<void()> _notice;
};

void watchLineEdit(QLineEdit *edit, int max, std::function<void()> notice) {
    new LineBound(edit, max, std::move(notice));
}

} // namespace

void boundText(uikit::TextField *field, int max) {
    QPointer<uikit::TextField> f(field);
    watchLineEdit(field->lineEdit(), max, [f, max] {
        if (f) f->setError(text_bounds::noticeText(max));
    });
}

void boundText(QLineEdit *edit, int max) {
    watchLineEdit(edit, max,
                  [max] { UiUtils::showDestructiveToast(text_bounds::noticeText(max)); });
}

void boundText(QPlainTextEdit *edit, int max) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        if (text.size() <= max) return;
        // The end of what went in is cut, where the caret stands.
        QTextCursor cursor = edit->textCursor();
        const int caret = cursor.position();
        const int excess = int(text.size()) - max;
        const int from = std::max(0, caret - excess);
        cursor.setPosition(from);
        cursor.setPosition(std::min(int(text.size()), from + excess), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
        UiUtils::showDestructiveToast(text_bounds::noticeText(max));
    });
}

} // namespace velmaro
