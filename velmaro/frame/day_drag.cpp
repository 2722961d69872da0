#include "velmaro/frame/day_drag.h"

#include "ui_kit/layout/laid_over.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>

namespace velmaro {

namespace {

// The picture following the pointer, with the texts painted on it.
class Ghost : public QWidget, public uikit::PaintsTexts {
public:
    Ghost(DayDrag::Picture picture, QWidget *parent)
        : QWidget(parent), _picture(std::move(picture)) {
        resize(_picture.image.deviceIndependentSize().toSize());
    }
    QList<uikit::PaintedText> paintedTexts() const override { return _picture.texts; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.drawPixmap(0, 0, _picture.image);
    }

private:
    DayDrag::Picture _picture;
};

} // namespace

DayDrag::DayDrag(Highlight highlight) : _highlight(std::move(highlight)) {}

DayDrag::~DayDrag() {
    if (_ghost) _ghost->deleteLater();
}

QWidget *DayDrag::picture() const { return _ghost.data(); }

void DayDrag::setColumns(QList<Column> columns) {
    cancel();
    _columns = std::move(columns);
}

void DayDrag::begin(QWidget *item, int day, const Picture &picture, QPoint hotSpot,
                    QPoint globalPos, Dragging dragging) {
    if (isActive()) return;
    _day = day;
    _hotSpot = hotSpot;
    _dragging = std::move(dragging);
    if (_dragging) _dragging(true);
    // Above everything in the window, sheets included; the pointer passes through.
    _ghost = new Ghost(picture, item->window());
    _ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    uikit::setLaidOver(_ghost);
    _ghost->show();
    _ghost->raise();
    moveTo(globalPos);
}

void DayDrag::moveTo(QPoint globalPos) {
    if (!isActive()) return;
    if (_ghost) _ghost->move(_ghost->parentWidget()->mapFromGlobal(globalPos) - _hotSpot);
    const Column *over = columnAt(globalPos);
    for (const Column &c : _columns)
        _highlight(c.widget, &c == over && accepts(&c));
}

std::optional<int> DayDrag::finish(QPoint globalPos) {
    if (!isActive()) return std::nullopt;
    const Column *target = columnAt(globalPos);
    const std::optional<int> day = accepts(target) ? std::optional<int>(target->day) : std::nullopt;
    cancel();
    return day;
}

void DayDrag::cancel() {
    if (_ghost) {
        _ghost->hide();
        _ghost->deleteLater();
    }
    _ghost = nullptr;
    if (isActive() && _dragging) _dragging(false);
    _dragging = nullptr;
    _day.reset();
    for (const Column &c : _columns)
        _highlight(c.widget, false);
}

namespace {
constexpr int kPictureBlur = 10;
}

int DayDrag::pictureMargin() { return uikit::shadowMargin(kPictureBlur); }

DayDrag::Picture DayDrag::cardPicture(const QString &text, const QFont &font, QSize size,
                                      qreal dpr) {
    const uikit::Palette &pal = uikit::themeColors();
    const int m = pictureMargin();
    QPixmap pm((size + QSize(2 * m, 2 * m)) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(m, m, size.width(), size.height());
    const qreal r = uikit::radius();
    uikit::paintShadow(p, box, r, kPictureBlur, pal.shadow, {0, 4});
    p.setPen(Qt::NoPen);
    p.setBrush(pal.primary);
    p.drawRoundedRect(box, r, r);
    const QList<uikit::PaintedText> texts{
        {text, uikit::lineIn(box.toRect(), font), font, pal.primaryForeground, Qt::AlignCenter}};
    for (const uikit::PaintedText &t : texts)
        uikit::drawPainted(p, t);
    return {pm, texts};
}

const DayDrag::Column *DayDrag::columnAt(QPoint globalPos) const {
    for (const Column &c : _columns)
        if (c.widget->rect().contains(c.widget->mapFromGlobal(globalPos))) return &c;
    return nullptr;
}

bool DayDrag::accepts(const Column *column) const { return column && _day && column->day != *_day; }

} // namespace velmaro
