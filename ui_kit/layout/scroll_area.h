#pragma once

class QScrollArea;
class QWidget;

namespace uikit {

// Vertical scroll area with a transparent viewport around a content widget.
QScrollArea *scrollArea(QWidget *content, QWidget *parent = nullptr);

} // namespace uikit
