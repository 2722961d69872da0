#pragma once

class QPlainTextEdit;
class QWidget;

namespace velmaro {

// A box holding the text area at the height of `lines` lines. The box keeps
// that height: the stylesheet's own minimum, applied at every polish, would
// undo a fixed height set on the area itself.
QWidget *textAreaBox(QPlainTextEdit *edit, int lines);

} // namespace velmaro
