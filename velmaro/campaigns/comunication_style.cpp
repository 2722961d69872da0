#include "velmaro/campaigns/comunication_style.h"

#include "ui_kit/theme/colors.h"

#include <algorithm>
#include <cmath>

namespace velmaro {

namespace {

double luminance(const QColor &c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

QString ComunicationStyle::channelIcon(ComunicationChannel channel) {
    switch (channel) {
    case ComunicationChannel::whatsapp:
        return QStringLiteral("message-square");
    case ComunicationChannel::email:
        return QStringLiteral("mail");
    case ComunicationChannel::app:
        return QStringLiteral("bell");
    }
    return {};
}

QColor ComunicationStyle::readableOn(const QColor &color, const QColor &background, double ratio) {
    const QColor toward = luminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    QColor c = color;
    for (int step = 1; contrast(c, background) < ratio && step <= 20; ++step)
        c = uikit::mix(toward, color, step * 0.05);
    return c;
}

} // namespace velmaro
