#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace uikit {

// A floating panel next to an anchor widget, above everything else in the
// window but not modal: a click elsewhere or Esc closes it. Popovers opened
// from inside a popover (a select in a calendar) count as part of it.
class Popover : public QWidget {
    Q_OBJECT
public:
    enum class Placement { below, above, right, left };
    enum class Align { start, center, end };

    explicit Popover(QWidget *anchor);
    ~Popover() override;

    QWidget *anchor() const { return _anchor; }
    // Content goes into this layout (padding 12 unless changed).
    QVBoxLayout *body() const { return _body; }
    void setPadding(int px);
    void setPlacement(Placement p, Align a = Align::start);
    void setGap(int px) { _gap = px; }
    // At least the anchor's width.
    void setMatchAnchorWidth(bool on) { _matchWidth = on; }
    void setCloseOnOutsideClick(bool on) { _closeOnOutside = on; }
    // Closes when the mouse leaves the panel (hover popovers).
    void setCloseOnMouseLeave(bool on) { _closeOnLeave = on; }

    void open();
    void close();
    void toggle() { _open ? close() : open(); }
    bool isOpen() const { return _open; }
    // Re-places the popover after its content changed size.
    void reposition();

    // Whether a widget belongs to this popover or to one opened from it.
    bool contains(const QWidget *w) const;

signals:
    void opened();
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void leaveEvent(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect _panelRect() const;

    QPointer<QWidget> _anchor;
    QPointer<QWidget> _window;
    QWidget *_panel;
    QVBoxLayout *_body;
    Placement _placement = Placement::below;
    Align _align = Align::start;
    int _gap = 6;
    bool _matchWidth = false;
    bool _closeOnOutside = true;
    bool _closeOnLeave = false;
    bool _open = false;
};

} // namespace uikit
