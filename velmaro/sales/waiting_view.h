#pragma once

class QWidget;

namespace velmaro {

// The program's progress bar of that width, centred in a view of its own:
// what a list shows while it is read.
QWidget *waitingView(int width = 160);

} // namespace velmaro
