#include "velmaro/campaigns/comunication_status_badge.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/campaigns/comunication_style.h"

#include <QPainter>

namespace velmaro {

namespace {
constexpr int kPadding = 10, kHeight = 22;
}

ComunicationStatusBadge::ComunicationStatusBadge(ComunicationStatus status, QWidget *parent)
    : QWidget(parent), _status(status) {
    QFont f = uikit::font(uikit::TextStyle::caption, QFont::Medium);
    f.setPixelSize(12);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

QString ComunicationStatusBadge::label(ComunicationStatus status) {
    switch (status) {
    case ComunicationStatus::completed:
        return QStringLiteral("Completata");
    case ComunicationStatus::active:
        return QStringLiteral("Attiva");
    case ComunicationStatus::scheduled:
        return QStringLiteral("Programmata");
    }
    return {};
}

QColor ComunicationStatusBadge::color(ComunicationStatus status) {
    return status == ComunicationStatus::completed ? ComunicationStyle::green700()
                                                   : ComunicationStyle::amber700();
}

QSize ComunicationStatusBadge::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 2 * kPadding, kHeight};
}

QRectF ComunicationStatusBadge::_pill() const {
    return QRectF(0, (height() - kHeight) / 2.0, width(), kHeight).adjusted(0.5, 0.5, -0.5, -0.5);
}

QList<uikit::PaintedText> ComunicationStatusBadge::paintedTexts() const {
    const QColor c = color(_status);
    // The fill as it shows over the row, for a text colour that reads on it.
    const QColor under = uikit::mix(c, uikit::themeColors().background, 0.12);
    return {{text(), uikit::lineIn(_pill().toRect(), font()), font(),
             ComunicationStyle::readableOn(c, under), Qt::AlignCenter}};
}

void ComunicationStatusBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color(_status);
    const QRectF box = _pill();
    p.setPen(QPen(uikit::withAlpha(c, 0.35), 1));
    p.setBrush(uikit::withAlpha(c, 0.12));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    for (const uikit::PaintedText &t : paintedTexts())
        uikit::drawPainted(p, t);
}

} // namespace velmaro
