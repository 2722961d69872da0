#include "velmaro/courses/shift_menu.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kEntryHeight = 32, kIcon = 15, kPad = 10;

class ShiftMenuEntry : public QAbstractButton {
public:
    ShiftMenuEntry(const QString &label, const QString &icon, bool destructive)
        : _icon(icon), _destructive(destructive) {
        setText(label);
        setFixedHeight(kEntryHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const uikit::Palette &pal = uikit::themeColors();
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(_destructive ? uikit::withAlpha(pal.destructiveText, 0.1) : pal.accent);
            const qreal r = uikit::radius() - 2;
            p.drawRoundedRect(QRectF(rect()), r, r);
        }
        const QColor colour = _destructive   ? pal.destructiveText
                              : underMouse() ? pal.accentForeground
                                             : pal.popoverForeground;
        const int iconTop = (height() - kIcon) / 2;
        p.drawPixmap(kPad, iconTop, uikit::iconPixmap(_icon, colour, kIcon, devicePixelRatioF()));
        p.setPen(colour);
        p.setFont(uikit::font(uikit::TextStyle::body));
        const QRect textBox = rect().adjusted(kPad + kIcon + kPad, 0, -kPad, 0);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString _icon;
    bool _destructive;
};
} // namespace

ShiftMenu::ShiftMenu(QWidget *anchor) : uikit::Popover(anchor) {
    setPadding(4);
    body()->setSpacing(0);
    setPlacement(Placement::below, Align::start);
    setGap(4);
}

QAbstractButton *ShiftMenu::addEntry(const QString &label, const QString &icon, bool destructive) {
    auto *entry = new ShiftMenuEntry(label, icon, destructive);
    entry->setMinimumWidth(width - 8);
    body()->addWidget(entry);
    _entries << entry;
    return entry;
}

QStringList ShiftMenu::labels() const {
    QStringList out;
    for (const auto *e : _entries)
        out << e->text();
    return out;
}

} // namespace velmaro
