#include "velmaro/frame/text_area_box.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmaro {

QWidget *textAreaBox(QPlainTextEdit *edit, int lines) {
    const int frame =
        2 * edit->frameWidth() + edit->contentsMargins().top() + edit->contentsMargins().bottom();
    const int padding = 12; // the kit's padding of a text area, above and below
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    box->setFixedHeight(lines * edit->fontMetrics().lineSpacing() +
                        int(2 * edit->document()->documentMargin()) + frame + padding);
    return box;
}

} // namespace velmaro
