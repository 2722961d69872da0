#include "ui_kit/controls/calendar.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace uikit {

namespace {
constexpr int kCellW = 36, kCellH = 34, kHeadH = 26;
const char *const kMonths[] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                               "Maggio",    "Giugno",   "Luglio",   "Agosto",
                               "Settembre", "Ottobre",  "Novembre", "Dicembre"};
const char *const kWeekdays[] = {"Lu", "Ma", "Me", "Gi", "Ve", "Sa", "Do"};
} // namespace

QString monthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonths[month - 1]) : QString();
}

QString formatDate(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The weekday header and the six weeks of the shown month.
class Calendar::Grid : public QWidget, public PaintsTexts {
public:
    explicit Grid(Calendar *cal) : QWidget(cal), _cal(cal) {
        setFixedSize(7 * kCellW, kHeadH + 6 * kCellH);
        setMouseTracking(true);
        setFont(uikit::font(TextStyle::small));
        setObjectName(QStringLiteral("days"));
    }
    QDate firstCell() const {
        const QDate first(_cal->_month.year(), _cal->_month.month(), 1);
        return first.addDays(-(first.dayOfWeek() - 1));
    }
    std::optional<QDate> dayAt(const QPoint &pos) const {
        if (pos.y() < kHeadH || pos.x() < 0 || pos.x() >= width()) return std::nullopt;
        const int row = (pos.y() - kHeadH) / kCellH, col = pos.x() / kCellW;
        if (row > 5) return std::nullopt;
        return firstCell().addDays(row * 7 + col);
    }
    QRect cellRect(const QDate &d) const {
        const qint64 i = firstCell().daysTo(d);
        if (i < 0 || i >= 42) return {};
        return {int(i % 7) * kCellW, kHeadH + int(i / 7) * kCellH, kCellW, kCellH};
    }

    QList<PaintedText> paintedTexts() const override {
        const Palette &pal = themeColors();
        QList<PaintedText> out;
        const QFont head = uikit::font(TextStyle::caption);
        for (int c = 0; c < 7; ++c)
            out.append({QString::fromLatin1(kWeekdays[c]),
                        lineIn(QRect(c * kCellW, 0, kCellW, kHeadH), head), head,
                        pal.mutedForeground, Qt::AlignCenter});
        const QDate start = firstCell();
        for (int i = 0; i < 42; ++i) {
            const QDate d = start.addDays(i);
            const Day day = _day(d);
            // The days of the months beside are muted, yet still read.
            QColor fg = day.inMonth ? pal.foreground : pal.mutedForeground;
            if (day.between) fg = pal.accentForeground;
            if (day.selected) fg = pal.primaryForeground;
            if (!day.enabled) fg = withAlpha(fg, 0.35);
            QFont f = uikit::font(TextStyle::small);
            f.setWeight(day.today || day.selected ? QFont::Medium : QFont::Normal);
            f.setStrikeOut(!day.enabled && day.inMonth);
            PaintedText t{QString::number(d.day()), lineIn(_dayBox(d), f), f, fg, Qt::AlignCenter};
            t.inactive = !day.enabled;
            out.append(t);
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette &pal = themeColors();
        const QDate start = firstCell();
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 42; ++i) {
            const QDate d = start.addDays(i);
            const Day day = _day(d);
            const QRectF cell(_dayBox(d));
            if (day.between) {
                p.setBrush(pal.accent);
                p.drawRect(QRectF(cellRect(d)).adjusted(0, 1, 0, -1));
            }
            if (day.selected) {
                p.setBrush(pal.primary);
                p.drawRoundedRect(cell, 6, 6);
            } else if (day.hovered && day.enabled) {
                p.setBrush(pal.accent);
                p.drawRoundedRect(cell, 6, 6);
            } else if (day.today && !day.between) {
                p.setBrush(pal.secondary);
                p.drawRoundedRect(cell, 6, 6);
            }
        }
        for (const PaintedText &t : paintedTexts())
            drawPainted(p, t);
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        const auto d = dayAt(e->position().toPoint());
        const QDate h = d.value_or(QDate());
        if (h != _hover) {
            _hover = h;
            setCursor(d && _cal->isSelectable(*d) ? Qt::PointingHandCursor : Qt::ArrowCursor);
            update();
        }
    }
    void leaveEvent(QEvent *) override {
        _hover = QDate();
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (const auto d = dayAt(e->position().toPoint())) _cal->clickDay(*d);
    }

private:
    // What a day's cell shows of the choice.
    struct Day {
        bool inMonth, enabled, selected, between, hovered, today;
    };
    Day _day(const QDate &d) const {
        Day day{d.month() == _cal->_month.month(),
                _cal->isSelectable(d),
                false,
                false,
                d == _hover,
                d == _cal->_today};
        if (_cal->_mode == Mode::single) {
            day.selected = _cal->_selected && *_cal->_selected == d;
        } else if (const auto lo = _cal->_start) {
            const QDate b = _cal->_end ? *_cal->_end : *lo;
            day.selected = d == *lo || d == b;
            day.between = d > *lo && d < b;
        }
        return day;
    }
    QRect _dayBox(const QDate &d) const { return cellRect(d).adjusted(2, 1, -2, -1); }

    Calendar *_cal;
    QDate _hover;
};

Calendar::Calendar(Mode mode, QWidget *parent) : QWidget(parent), _mode(mode) {
    _today = QDate::currentDate();
    _month = QDate(_today.year(), _today.month(), 1);
    _lastYear = _today.year() + 30;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    _caption = new QWidget;
    col->addWidget(_caption);
    _grid = new Grid(this);
    col->addWidget(_grid, 0, Qt::AlignHCenter);
    _rebuildCaption();
    connect(&Theme::instance(), &Theme::changed, _grid, qOverload<>(&QWidget::update));
}

void Calendar::_rebuildCaption() {
    if (auto *old = _caption->layout()) {
        clearLayout(old);
        delete old;
    }
    _monthSelect = _yearSelect = nullptr;
    _captionLabel = nullptr;
    auto *prev = Button::iconOnly(QStringLiteral("chevron-left"), Button::Variant::outline,
                                  Button::Size::iconSmall);
    auto *next = Button::iconOnly(QStringLiteral("chevron-right"), Button::Variant::outline,
                                  Button::Size::iconSmall);
    prev->setToolTip(QStringLiteral("Mese precedente"));
    next->setToolTip(QStringLiteral("Mese successivo"));
    connect(prev, &QPushButton::clicked, this, [this] { setShownMonth(_month.addMonths(-1)); });
    connect(next, &QPushButton::clicked, this, [this] { setShownMonth(_month.addMonths(1)); });
    auto *r = new QHBoxLayout(_caption);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(6);
    r->addWidget(prev);
    if (_dropdowns) {
        _monthSelect = new Select;
        for (int m = 1; m <= 12; ++m)
            _monthSelect->addOption(monthName(m), m);
        _yearSelect = new Select;
        for (int y = _firstYear; y <= _lastYear; ++y)
            _yearSelect->addOption(QString::number(y), y);
        _monthSelect->setFixedHeight(28);
        _yearSelect->setFixedHeight(28);
        connect(_monthSelect, &Select::activated, this, [this](int i) {
            if (i >= 0) setShownMonth(QDate(_month.year(), i + 1, 1));
        });
        connect(_yearSelect, &Select::activated, this, [this](int i) {
            if (i >= 0) setShownMonth(QDate(_firstYear + i, _month.month(), 1));
        });
        r->addWidget(_monthSelect, 3);
        r->addWidget(_yearSelect, 2);
    } else {
        _captionLabel = new Text({}, TextStyle::h4);
        _captionLabel->setAlignment(Qt::AlignCenter);
        r->addWidget(_captionLabel, 1);
    }
    r->addWidget(next);
    setShownMonth(_month);
}

void Calendar::setSelectedDate(std::optional<QDate> d) {
    _selected = d;
    if (d) setShownMonth(*d);
    _grid->update();
}

void Calendar::setRange(std::optional<QDate> first, std::optional<QDate> last) {
    _start = first;
    _end = last;
    _picking = false;
    if (first) setShownMonth(*first);
    _grid->update();
}

void Calendar::setShownMonth(const QDate &d) {
    if (!d.isValid()) return;
    _month = QDate(d.year(), d.month(), 1);
    if (_captionLabel)
        _captionLabel->setText(monthName(_month.month()) + QLatin1Char(' ') +
                               QString::number(_month.year()));
    if (_monthSelect) _monthSelect->setCurrentIndex(_month.month() - 1);
    if (_yearSelect) _yearSelect->setCurrentIndex(_month.year() - _firstYear);
    _grid->update();
    paintedTextsChanged(_grid);
}

void Calendar::setSelectableDay(std::function<bool(const QDate &)> test) {
    _selectable = std::move(test);
    _grid->update();
}

bool Calendar::isSelectable(const QDate &d) const { return !_selectable || _selectable(d); }

void Calendar::setToday(const QDate &d) {
    _today = d;
    _grid->update();
}

void Calendar::setCaptionDropdowns(bool on) {
    _dropdowns = on;
    _rebuildCaption();
}

void Calendar::setYearRange(int first, int last) {
    _firstYear = first;
    _lastYear = last;
    _rebuildCaption();
}

std::optional<QDate> Calendar::dayAt(const QPoint &gridPos) const { return _grid->dayAt(gridPos); }

QRect Calendar::dayRect(const QDate &d) const {
    const QRect r = _grid->cellRect(d);
    return r.isNull() ? r : r.translated(_grid->pos());
}

void Calendar::clickDay(const QDate &d) {
    if (!isSelectable(d)) return;
    if (_mode == Mode::single) {
        if (_selected && *_selected == d) {
            emit cleared();
            return;
        }
        _selected = d;
        if (d.month() != _month.month() || d.year() != _month.year()) setShownMonth(d);
        _grid->update();
        emit dateChosen(d);
        return;
    }
    if (!_picking) {
        _start = d;
        _end = d;
        _picking = true;
        _grid->update();
        emit rangeChanged(_start, _end);
        return;
    }
    if (d < *_start) {
        _end = _start;
        _start = d;
    } else {
        _end = d;
    }
    _picking = false;
    _grid->update();
    emit rangeChanged(_start, _end);
    emit rangeCompleted();
}

} // namespace uikit
