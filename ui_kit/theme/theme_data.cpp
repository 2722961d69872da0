#include "ui_kit/theme/theme_data.h"

#include "ui_kit/theme/colors.h"

namespace uikit {

QString brightnessName(Brightness b) {
    return b == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

ThemeData lightSlate() {
    ThemeData t;
    t.brightness = Brightness::light;
    Palette &p = t.palette;
    p.background = QColor(0xffffff);
    p.foreground = QColor(0x0f172a);
    p.surface = QColor(0xf8fafc);
    p.card = QColor(0xffffff);
    p.cardForeground = p.foreground;
    p.popover = QColor(0xffffff);
    p.popoverForeground = p.foreground;
    p.primary = QColor(0x0f172a);
    p.primaryForeground = QColor(0xf8fafc);
    p.primaryHover = withAlpha(p.primary, 0.9);
    p.link = QColor(0x2563eb);
    p.secondary = QColor(0xf1f5f9);
    p.secondaryForeground = QColor(0x0f172a);
    p.secondaryHover = QColor(0xe2e8f0);
    p.muted = QColor(0xf1f5f9);
    // A shade under slate 500 (0x64748b, 4.3:1 on the muted fill): muted
    // text reads at 4.5:1 on every light surface of the kit.
    p.mutedForeground = QColor(0x627188);
    p.accent = QColor(0xf1f5f9);
    p.accentForeground = QColor(0x0f172a);
    p.destructive = QColor(0xdc2626);
    p.destructiveForeground = QColor(0xffffff);
    // White reads at 4.5:1 on these two: the red at 90 % (4.3:1) and green
    // 0x16a34a (3.3:1) did not.
    p.destructiveHover = withAlpha(p.destructive, 0.95);
    p.destructiveText = QColor(0xdc2626);
    p.success = QColor(0x12883e);
    p.successForeground = QColor(0xffffff);
    p.warning = QColor(0xf59e0b);
    p.warningForeground = QColor(0x1c1917);
    p.border = QColor(0xe2e8f0);
    p.input = QColor(0xdfe5ec);
    p.ring = QColor(0x94a3b8);
    p.selection = QColor(0xcfdcf5);
    p.scrim = QColor(15, 23, 42, 90);
    p.shadow = QColor(15, 23, 42, 40);
    return t;
}

ThemeData darkSlate() {
    ThemeData t;
    t.brightness = Brightness::dark;
    Palette &p = t.palette;
    p.background = QColor(0x0b1120);
    p.foreground = QColor(0xf1f5f9);
    p.surface = QColor(0x0f172a);
    p.card = QColor(0x0f172a);
    p.cardForeground = p.foreground;
    p.popover = QColor(0x111a2e);
    p.popoverForeground = p.foreground;
    p.primary = QColor(0xf8fafc);
    p.primaryForeground = QColor(0x0f172a);
    p.primaryHover = withAlpha(p.primary, 0.9);
    // The primary is near white here, as plain text is: links take a blue.
    p.link = QColor(0x60a5fa);
    p.secondary = QColor(0x1e293b);
    p.secondaryForeground = QColor(0xf8fafc);
    p.secondaryHover = QColor(0x273449);
    p.muted = QColor(0x1e293b);
    p.mutedForeground = QColor(0x94a3b8);
    p.accent = QColor(0x1e293b);
    p.accentForeground = QColor(0xf8fafc);
    p.destructive = QColor(0xb91c1c);
    p.destructiveForeground = QColor(0xfef2f2);
    p.destructiveHover = withAlpha(p.destructive, 0.9);
    p.destructiveText = QColor(0xf87171);
    p.success = QColor(0x15803d);
    p.successForeground = QColor(0xffffff);
    p.warning = QColor(0xf59e0b);
    p.warningForeground = QColor(0x1c1917);
    p.border = QColor(0x1e293b);
    p.input = QColor(0x273449);
    p.ring = QColor(0x64748b);
    p.selection = QColor(0x334155);
    p.scrim = QColor(0, 0, 0, 140);
    p.shadow = QColor(0, 0, 0, 90);
    return t;
}

} // namespace uikit
