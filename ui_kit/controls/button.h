#pragma once

#include "ui_kit/theme/palette.h"

#include <QPushButton>

#include <optional>

class QVariantAnimation;

namespace uikit {

// The kit's button. Primary for the one main action of a view, secondary and
// outline beside it, ghost for quiet actions in rows and toolbars,
// destructive for deletions, link for inline text actions.
class Button : public QPushButton {
    Q_OBJECT
public:
    enum class Variant { primary, secondary, outline, ghost, destructive, link };
    enum class Size { small, normal, large, icon, iconSmall };

    explicit Button(const QString &text = {}, Variant variant = Variant::primary,
                    QWidget *parent = nullptr);
    // An icon-only button (square), e.g. Button::iconOnly("trash-2", Variant::outline).
    static Button *iconOnly(const QString &iconName, Variant variant = Variant::ghost,
                            Size size = Size::icon, QWidget *parent = nullptr);

    void setVariant(Variant v);
    Variant variant() const { return _variant; }
    void setSize(Size s);
    Size size() const { return _size; }
    // A bundled icon drawn before the text, in the button's text colour.
    void setIconName(const QString &name);
    const QString &iconName() const { return _iconName; }
    // Colour for the icon instead of the variant's text colour (e.g. a
    // destructive trash icon on an outline button).
    void setIconColor(const QColor &c);
    // Text and icon in a palette role instead of the variant's colour (e.g.
    // an outline button in red for a clearing action); follows the theme.
    void setTextRole(Role role);
    // Shows a spinner in place of the icon and ignores presses meanwhile.
    void setLoading(bool on);
    bool isLoading() const { return _loading; }
    // Stretches to the available width (the text stays centred).
    void setFullWidth(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Colours of a variant in the current theme (background, hover, text, border).
    struct Colors {
        QColor background, hover, foreground, border;
    };
    static Colors colors(Variant v);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    int _height() const;
    int _iconSize() const;
    QFont _font() const;

    Variant _variant;
    Size _size = Size::normal;
    QString _iconName;
    QColor _iconColor;
    std::optional<Role> _textRole;
    bool _loading = false;
    bool _keyboardFocus = false;
    QVariantAnimation *_spin = nullptr;
};

} // namespace uikit
