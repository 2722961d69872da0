#pragma once

#include "velmaro_core/enums/comunication_channel.h"

#include <QColor>
#include <QString>

namespace velmaro {

// The look shared by the campaign screens: the colours of their badges,
// chips and figures, and the icon of each channel.
struct ComunicationStyle {
    static QColor green() { return QColor(0x4CAF50); }
    static QColor green700() { return QColor(0x388E3C); }
    static QColor amber700() { return QColor(0xFFA000); }
    static QColor orange() { return QColor(0xFF9800); }

    // The colour as text on `background`: darkened (or, on a dark background,
    // lightened) in its own hue just enough to reach the contrast (4.5 to 1
    // for text, 3 for large figures). Amber on a pale amber fill is otherwise
    // hard to read at the desk.
    static QString channelIcon(ComunicationChannel channel);

    static QColor readableOn(const QColor &color, const QColor &background, double ratio = 4.5);
};

} // namespace velmaro
