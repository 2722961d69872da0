#pragma once

#include <QWidget>

namespace uikit {
class ProgressBar;
}

namespace velmaro {

// The program's indeterminate progress bar, 3 high: the program's primary in
// the light theme, the kit's own colour in the dark one (read when built).
class AppProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit AppProgressIndicator(int width = 160, QWidget *parent = nullptr);
    uikit::ProgressBar *bar() const { return _bar; }

private:
    uikit::ProgressBar *_bar;
};

} // namespace velmaro
