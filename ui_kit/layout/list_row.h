#pragma once

#include <QWidget>

class QHBoxLayout;

namespace uikit {

class Icon;
class Text;

// A list row: leading widgets, a title with an optional subtitle line,
// trailing widgets; an optional bottom border; clickable with hover tint.
class ListRow : public QWidget {
    Q_OBJECT
public:
    explicit ListRow(QWidget *parent = nullptr);

    void addLeading(QWidget *w);
    void addTrailing(QWidget *w);
    // An empty title (the default) takes no line.
    void setTitle(const QString &title);
    // A muted second line, with a small icon before it when given.
    void setSubtitle(const QString &text, const QString &iconName = {});
    Text *titleLabel() const { return _title; }
    Text *subtitleLabel() const { return _subtitle; }
    void setBorder(bool on);
    void setClickable(bool on);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QHBoxLayout *_lead, *_trail;
    Text *_title, *_subtitle;
    Icon *_subIcon;
    QWidget *_subRow;
    bool _border = false;
    bool _clickable = false;
};

} // namespace uikit
