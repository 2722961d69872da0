#pragma once

#include "ui_kit/button.h"
#include "ui_kit/overlay.h"

class QHBoxLayout;
class QVBoxLayout;
class QScrollArea;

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
    int extent() const;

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

// A centred dialog: title, description, body and a row of actions. The
// small cross in the corner and Esc close it without a result.
class Dialog : public Overlay {
    Q_OBJECT
public:
    explicit Dialog(QWidget *context, const QString &title = {}, const QString &description = {});

    void setTitle(const QString &title);
    void setDescription(const QString &text);
    Text *descriptionLabel() const { return _description; }
    QVBoxLayout *body() const { return _body; }
    // The action row, shown from the first use.
    QHBoxLayout *footer();
    // Adds a button to the footer (right-aligned, in order).
    Button *addAction(const QString &text, Button::Variant variant = Button::Variant::primary);
    // A button that closes the dialog with the given result.
    Button *addResultAction(const QString &text, Button::Variant variant, const QVariant &result);
    void setWidth(int px);
    void setCloseButtonVisible(bool on);
    // Space between the body and the actions (20 unless changed).
    void setFooterGap(int px);

    // An alert with one action: true when the action was pressed.
    static QCoro::Task<bool> confirm(QWidget *context, const QString &title, const QString &text,
                                     const QString &actionLabel,
                                     Button::Variant variant = Button::Variant::primary);

protected:
    QRect panelGeometry(qreal progress) const override;
    int openMs() const override { return 160; }
    bool fadesPanel() const override { return true; }

private:
    int _width = 460;
    Text *_title, *_description;
    QVBoxLayout *_body;
    QHBoxLayout *_footer;
    QWidget *_footerBox;
    Button *_close;
};

} // namespace uikit
