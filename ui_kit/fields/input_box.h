#pragma once

#include <QWidget>

class QHBoxLayout;
class QLineEdit;

namespace uikit {

class Icon;

// The rounded input box: optional leading icon, the line edit, trailing
// widgets (buttons). Paints its border, the focus ring colour and errors.
class InputBox : public QWidget {
    Q_OBJECT
public:
    explicit InputBox(QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return _edit; }
    void setLeadingIcon(const QString &name);
    void addTrailingWidget(QWidget *w);
    void setError(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    QHBoxLayout *_row;
    Icon *_lead = nullptr;
    QLineEdit *_edit;
    bool _error = false;
};

} // namespace uikit
