#pragma once

#include <QWidget>

namespace velmaro {

// A row of a list that a tap opens: a hover tint and a thin bottom line in
// the border colour.
class ClickableRow : public QWidget {
    Q_OBJECT
public:
    explicit ClickableRow(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
};

} // namespace velmaro
