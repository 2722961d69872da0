#include "ui_kit/theme/style_sheet.h"

#include "ui_kit/theme/theme_data.h"
#include "ui_kit/theme/typography.h"

#include <QApplication>
#include <QPalette>

namespace uikit {

namespace {

QString css(const QColor &c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QPalette qtPalette(const Palette &p) {
    QPalette q;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        q.setColor(group, QPalette::Window, p.background);
        q.setColor(group, QPalette::WindowText, p.foreground);
        q.setColor(group, QPalette::Base, p.background);
        q.setColor(group, QPalette::AlternateBase, p.surface);
        q.setColor(group, QPalette::Text, p.foreground);
        q.setColor(group, QPalette::Button, p.background);
        q.setColor(group, QPalette::ButtonText, p.foreground);
        q.setColor(group, QPalette::ToolTipBase, p.primary);
        q.setColor(group, QPalette::ToolTipText, p.primaryForeground);
        q.setColor(group, QPalette::Highlight, p.selection);
        q.setColor(group, QPalette::HighlightedText, p.foreground);
        q.setColor(group, QPalette::PlaceholderText, p.mutedForeground);
        q.setColor(group, QPalette::Link, p.link);
        q.setColor(group, QPalette::Mid, p.border);
        q.setColor(group, QPalette::Light, p.background);
        q.setColor(group, QPalette::Dark, p.border);
        q.setColor(group, QPalette::BrightText, p.destructiveForeground);
    }
    q.setColor(QPalette::Disabled, QPalette::WindowText, p.mutedForeground);
    q.setColor(QPalette::Disabled, QPalette::Text, p.mutedForeground);
    q.setColor(QPalette::Disabled, QPalette::ButtonText, p.mutedForeground);
    return q;
}

} // namespace

QString styleSheet(const ThemeData &theme) {
    const Palette &p = theme.palette;
    const QString r = QString::number(theme.radius);
    QString s = QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
  background: @bg; color: @fg; border: 1px solid @input; border-radius: @rpx;
  padding: 0px 10px; min-height: 34px; selection-background-color: @sel; selection-color: @fg;
}
QPlainTextEdit, QTextEdit { padding: 6px 8px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus { border: 1px solid @ring; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { background: @muted; color: @mutedfg; }
QLineEdit[error="true"], QPlainTextEdit[error="true"] { border: 1px solid @destructivetext; }
QLineEdit[embedded="true"] { border: none; background: transparent; padding: 0px; min-height: 0px; }
QLineEdit[embedded="true"]:disabled { background: transparent; }
QTextBrowser { selection-background-color: @sel; selection-color: @fg; }

QScrollArea, QScrollArea > QWidget > QWidget#qt_scrollarea_viewport { background: transparent; border: none; }
QAbstractScrollArea { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: @border; border-radius: 3px; }
QScrollBar::handle:hover { background: @ring; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QMenu { background: @popover; color: @popoverfg; border: 1px solid @border; border-radius: @rpx; padding: 4px; }
QMenu::item { padding: 6px 24px 6px 10px; border-radius: 6px; }
QMenu::item:selected { background: @accent; color: @accentfg; }
QMenu::item:disabled { color: @mutedfg; }
QMenu::separator { height: 1px; background: @border; margin: 4px 2px; }
QMenu::icon { padding-left: 6px; }

QToolTip { background: @primary; color: @primaryfg; border: none; border-radius: 6px; padding: 4px 8px; }

QAbstractItemView { background: @bg; color: @fg; border: 1px solid @border; border-radius: @rpx;
  selection-background-color: @accent; selection-color: @accentfg; outline: 0; alternate-background-color: @surface; }
QAbstractItemView::item { padding: 6px 8px; }
QAbstractItemView::item:hover { background: @accent; }
QHeaderView::section { background: @bg; color: @mutedfg; border: none; border-bottom: 1px solid @border; padding: 8px; font-weight: 500; }
QTableView { gridline-color: @border; }
QTableCornerButton::section { background: @bg; border: none; }

QComboBox { background: @bg; color: @fg; border: 1px solid @input; border-radius: @rpx; padding: 0px 10px; min-height: 34px; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox QAbstractItemView { border: 1px solid @border; padding: 4px; }

QSplitter::handle { background: @border; }
QSplitter::handle:horizontal { width: 1px; }
QSplitter::handle:vertical { height: 1px; }
)");
    const std::pair<const char *, QColor> colours[] = {
        {"@bg", p.background},   {"@fg", p.foreground},
        {"@surface", p.surface}, {"@popoverfg", p.popoverForeground},
        {"@popover", p.popover}, {"@primaryfg", p.primaryForeground},
        {"@primary", p.primary}, {"@mutedfg", p.mutedForeground},
        {"@muted", p.muted},     {"@accentfg", p.accentForeground},
        {"@accent", p.accent},   {"@destructivetext", p.destructiveText},
        {"@border", p.border},   {"@input", p.input},
        {"@ring", p.ring},       {"@sel", p.selection},
    };
    // Longer names first where one is a prefix of another (listed so above).
    for (const auto &[name, colour] : colours)
        s.replace(QLatin1String(name), css(colour));
    s.replace(QLatin1String("@r"), r);
    return s;
}

void applyStyle(const ThemeData &theme) {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return;
    QApplication::setPalette(qtPalette(theme.palette));
    QApplication::setFont(uikit::font(TextStyle::body));
    app->setStyleSheet(styleSheet(theme));
}

} // namespace uikit
