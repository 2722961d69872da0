#pragma once

#include "ui_kit/controls/button.h"
#include "ui_kit/overlays/overlay.h"

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace uikit {

class Text;

// A panel that slides in from one edge of the window over a scrim. Build the
// content into body() (scrolls when taller than the sheet) and footer(), or
// replace everything with setContent().
class Sheet : public Overlay {
    Q_OBJECT
public:
    enum class Side { left, right, top, bottom };

    explicit Sheet(QWidget *context, Side side = Side::right);

    Side side() const { return _side; }
    // Width of a side sheet or height of a top/bottom sheet, in pixels or as a
    // fraction of the window (one of the two).
    void setExtent(int px);
    void setExtentFraction(qreal fraction);

    void setTitle(const QString &title, const QString &description = {});
    QVBoxLayout *body() const { return _body; }
    // The action row at the bottom, shown from the first use.
    QHBoxLayout *footer();
    // Adds a button to the footer (right-aligned, in order).
    Button *addAction(const QString &text, Button::Variant variant = Button::Variant::primary);
    // Replaces the standard header/body/footer with one widget.
    void setContent(QWidget *content);
    void setScrollable(bool on);

protected:
    QRect panelGeometry(qreal progress) const override;
    int openMs() const override { return 260; }

private:
    int _extent() const;

    Side _side;
    int _extentPx = 0;
    qreal _extentFraction = 0;
    QWidget *_standard;
    QWidget *_header;
    Text *_title, *_description;
    QScrollArea *_scroll;
    QVBoxLayout *_body;
    QWidget *_footerBox;
    QHBoxLayout *_footer;
};

} // namespace uikit
