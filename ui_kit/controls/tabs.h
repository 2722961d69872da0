#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QStringList>
#include <QWidget>

namespace uikit {

// Segmented tabs: a muted track with the current tab raised on it.
class Tabs : public QWidget, public PaintsTexts {
    Q_OBJECT
public:
    explicit Tabs(QWidget *parent = nullptr);

    int addTab(const QString &label);
    void setTabs(const QStringList &labels);
    int count() const { return int(_labels.size()); }
    int currentIndex() const { return _index; }
    void setCurrentIndex(int index);
    // Stretch the tabs over the full width.
    void setExpanding(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QList<PaintedText> paintedTexts() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QList<QRect> _tabRects() const;
    QStringList _labels;
    int _index = 0;
    int _hover = -1;
    bool _expanding = false;
};

} // namespace uikit
