#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace uikit {

// Holds one widget at a time; replacing it fades the old one out over the
// new one.
class CrossFade : public QWidget {
    Q_OBJECT
public:
    explicit CrossFade(int durationMs = 300, QWidget *parent = nullptr);

    // Takes ownership of w and deletes the previous widget.
    void setWidget(QWidget *w);
    QWidget *widget() const { return _current; }
    void setDuration(int ms) { _ms = ms; }

private:
    int _ms;
    QVBoxLayout *_layout;
    QPointer<QWidget> _current;
};

} // namespace uikit
