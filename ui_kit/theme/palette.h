#pragma once

#include <QColor>

namespace uikit {

// Every colour the kit paints with. The stylesheet and the custom-painted
// widgets read the same values, so a theme change reaches both.
struct Palette {
    QColor background; // page
    QColor foreground; // body text
    QColor surface;    // side columns and app chrome behind cards
    QColor card;
    QColor cardForeground;
    QColor popover;
    QColor popoverForeground;
    QColor primary;
    QColor primaryForeground;
    QColor primaryHover;
    QColor secondary;
    QColor secondaryForeground;
    QColor secondaryHover;
    QColor muted;
    QColor mutedForeground;
    QColor link;   // link buttons and inline links: apart from plain text
    QColor accent; // hover of ghost and outline controls, selected rows
    QColor accentForeground;
    QColor destructive;
    QColor destructiveForeground;
    QColor destructiveHover;
    QColor destructiveText; // destructive icons and error lines on the page
    QColor success;
    QColor successForeground;
    QColor warning;
    QColor warningForeground;
    QColor border;
    QColor input;
    QColor ring;
    QColor selection;
    QColor scrim;  // behind dialogs and sheets
    QColor shadow; // colour of soft shadows (alpha included)
};

// A palette role, for widgets that take "which colour" as a setting.
enum class Role {
    foreground,
    mutedForeground,
    primary,
    primaryForeground,
    secondaryForeground,
    destructive,
    destructiveText,
    success,
    warning,
    border,
    white,
};

} // namespace uikit
