#include "velmaro/courses/shifts_table.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/courses/shift_card.h"
#include "velmaro/courses/shift_dialog.h"
#include "velmaro/courses/tint_box.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/error_state_widget.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/calendar_names.h"
#include "velmaro/shared/shift_day_column.h"
#include "velmaro/shared/shift_menu.h"
#include "velmaro/shared/store_on_day.h"
#include "velmaro_core/repositories/shift_repository.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmaro {

namespace {
// Built outside the coroutines: GCC 12 miscompiles a braced list inside them.
template <typename T> QList<T> listOf(const T &item) { return QList<T>{item}; }
constexpr int kDays = 7;

// The weekday's label over its column; today's stands out in the primary
// colour on a faint tint.
uikit::Text *headerText(int day, bool today) {
    auto *label = new uikit::Text(shortWeekdayName(day).toUpper(), uikit::TextStyle::small,
                                  today ? uikit::Role::primary : uikit::Role::foreground);
    label->setWeight(today ? QFont::Bold : QFont::Medium);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(30);
    return label;
}
} // namespace

ShiftsTable::ShiftsTable(std::shared_ptr<Course> course, CourseServices services, QWidget *parent)
    : QWidget(parent), _course(std::move(course)), _services(services),
      _drag([](QWidget *column, bool on) {
          static_cast<ShiftDayColumn *>(column)->setDropHighlight(on);
      }) {
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(8);
    for (int c = 0; c < kDays; ++c)
        _grid->setColumnStretch(c, 1);
    _grid->setRowStretch(1, 1);
    _reload();
}

ShiftsTable::~ShiftsTable() = default;

ShiftDayColumn *ShiftsTable::column(int dayOfWeek) const {
    for (auto *c : _columns)
        if (c->dayOfWeek() == dayOfWeek) return c;
    return nullptr;
}

QList<ShiftCard *> ShiftsTable::cards(int dayOfWeek) const {
    QList<ShiftCard *> out;
    if (const ShiftDayColumn *c = column(dayOfWeek))
        for (QWidget *card : c->cards())
            out << static_cast<ShiftCard *>(card);
    return out;
}

QLabel *ShiftsTable::headerLabel(int dayOfWeek) const {
    return dayOfWeek >= 1 && dayOfWeek <= kDays ? _headers.value(dayOfWeek - 1) : nullptr;
}

bool ShiftsTable::headerIsToday(int dayOfWeek) const {
    return dayOfWeek >= 1 && dayOfWeek <= kDays && _headerToday.value(dayOfWeek - 1);
}

ShiftMenu *ShiftsTable::openMenu() const {
    return _menu && _menu->isOpen() ? _menu.data() : nullptr;
}

void ShiftsTable::_rebuild() {
    _drag.setColumns({});
    if (_menu) _menu->close();
    // Later: a rebuild may come from inside a card's own handler.
    QList<QWidget *> old(_headerBoxes.begin(), _headerBoxes.end());
    old.append(QList<QWidget *>(_columns.begin(), _columns.end()));
    if (_state) old << _state;
    for (QWidget *w : old) {
        _grid->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    _state = nullptr;
    _headerBoxes.clear();
    _headers.clear();
    _headerToday.clear();
    _columns.clear();

    const int today = _services.clock->now().toLocal().date().dayOfWeek();
    for (int day = 1; day <= kDays; ++day) {
        auto *box = new TintBox(uikit::Role::primary, day == today ? 0.08 : 0, 0, 6);
        auto *label = headerText(day, day == today);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(label);
        _grid->addWidget(box, 0, day - 1);
        _headerBoxes << box;
        _headers << label;
        _headerToday << (day == today);
    }
    if (_isLoading || _error) {
        _state = _isLoading ? static_cast<QWidget *>(new AppProgressIndicator)
                            : new ErrorStateWidget(*_error, true);
        _grid->addWidget(_state, 1, 0, 1, kDays, Qt::AlignHCenter | Qt::AlignTop);
        return;
    }
    for (int day = 1; day <= kDays; ++day) {
        auto *col = new ShiftDayColumn(day, day == today);
        for (const auto &shift : _shifts) {
            if (shiftWeekday(shift->dayOfWeek) != day) continue;
            auto *card = new ShiftCard(shift);
            connect(card, &ShiftCard::tapped, this, [this, shift] { editShift(shift); });
            connect(card, &ShiftCard::menuRequested, this, [this, card] { openCardMenu(card); });
            connect(card, &ShiftCard::dragStarted, this,
                    [this, card](QPoint at, QPoint hotSpot) { _beginDrag(card, at, hotSpot); });
            connect(card, &ShiftCard::dragMoved, this, [this](QPoint at) { _drag.moveTo(at); });
            connect(card, &ShiftCard::dragEnded, this, [this, shift](QPoint at) {
                if (const std::optional<int> target = _drag.finish(at)) moveShift(shift, *target);
            });
            col->addCard(card);
        }
        connect(col->addButton(), &QPushButton::clicked, this, [this, day] { addShift(day); });
        connect(col->addButton(), &QWidget::customContextMenuRequested, this,
                [this, col] { openAddMenu(col); });
        _grid->addWidget(col, 1, day - 1);
        _columns << col;
    }
    QList<DayDrag::Column> targets;
    for (auto *c : _columns)
        targets << DayDrag::Column{c, c->dayOfWeek()};
    _drag.setColumns(targets);
}

QCoro::Task<void> ShiftsTable::_reload() {
    QPointer<ShiftsTable> self(this);
    const quint64 generation = ++_generation;
    _isLoading = true;
    _error.reset();
    _rebuild();
    QList<Shift> list;
    std::optional<QString> failure;
    try {
        list = co_await ShiftRepository::list(_courseId());
    } catch (const std::exception &e) {
        failure = userText(e);
    }
    // Reloads may overlap: only the one started last is shown.
    if (!self || generation != _generation) co_return;
    _isLoading = false;
    _error = failure;
    if (!failure) {
        _shifts.clear();
        for (Shift &s : list)
            _shifts << std::make_shared<Shift>(std::move(s));
    }
    _rebuild();
    emit reloaded();
}

QCoro::Task<void> ShiftsTable::editShift(std::shared_ptr<Shift> shift) {
    QPointer<ShiftsTable> self(this);
    auto *dialog =
        new ShiftDialog(*_course, std::move(shift), std::nullopt, *_services.clock, window());
    co_await dialog->openAndWait();
    // Whatever happened in the dialog, the board shows the backend's shifts.
    if (!self) co_return;
    emit changed();
    co_await _reload();
}

QCoro::Task<void> ShiftsTable::addShift(int dayOfWeek) {
    QPointer<ShiftsTable> self(this);
    auto *dialog = new ShiftDialog(*_course, nullptr, dayOfWeek, *_services.clock, window());
    co_await dialog->openAndWait();
    if (!self) co_return;
    emit changed();
    co_await _reload();
}

QCoro::Task<void> ShiftsTable::moveShift(std::shared_ptr<Shift> shift, int dayOfWeek) {
    QPointer<ShiftsTable> self(this);
    co_await storeOnDay(*shift, dayOfWeek, &ShiftRepository::update);
    if (!self) co_return;
    emit changed();
    co_await _reload();
}

void ShiftsTable::copyShift(const Shift &shift) {
    Shift copy = shift;
    copy.id.reset();
    _copiedShift = copy;
}

QCoro::Task<void> ShiftsTable::deleteShift(std::shared_ptr<Shift> shift) {
    if (!shift->id) co_return;
    QPointer<ShiftsTable> self(this);
    try {
        co_await ShiftRepository::remove(*shift->id);
    } catch (...) {
        // The shift stays on the board.
        UiUtils::showDestructiveToast(std::current_exception());
        co_return;
    }
    if (!self) co_return;
    emit changed();
    co_await _reload();
}

QCoro::Task<void> ShiftsTable::paste(int dayOfWeek) {
    // One paste at a time: a second press while it runs would store two.
    if (!_copiedShift || _pasting) co_return;
    QPointer<ShiftsTable> self(this);
    _pasting = true;
    // The copy keeps the day of its last paste and never gets an id, so each
    // paste stores one more shift.
    _copiedShift->dayOfWeek = dayOfWeek;
    const Shift pasted = *_copiedShift;
    try {
        co_await ShiftRepository::insert(listOf(pasted));
    } catch (...) {
        UiUtils::showDestructiveToast(std::current_exception());
        if (self) _pasting = false;
        co_return;
    }
    if (!self) co_return;
    _pasting = false;
    if (_menu) _menu->close();
    emit changed();
    co_await _reload();
}

void ShiftsTable::openCardMenu(ShiftCard *card) {
    if (_menu) _menu->close();
    auto *menu = new ShiftMenu(card);
    const std::shared_ptr<Shift> shift = card->shift();
    QPointer<ShiftMenu> m(menu);
    connect(menu->addEntry(QStringLiteral("Modifica"), QStringLiteral("pencil")),
            &QAbstractButton::clicked, this, [this, m, shift] {
                if (m) m->close();
                editShift(shift);
            });
    connect(menu->addEntry(QStringLiteral("Copia"), QStringLiteral("copy")),
            &QAbstractButton::clicked, this, [this, m, shift] {
                copyShift(*shift);
                if (m) m->close();
            });
    connect(menu->addEntry(QStringLiteral("Elimina"), QStringLiteral("trash-2"), true),
            &QAbstractButton::clicked, this, [this, m, shift] {
                if (m) m->close();
                deleteShift(shift);
            });
    connect(menu, &uikit::Popover::closed, menu, &QObject::deleteLater);
    _menu = menu;
    menu->open();
}

void ShiftsTable::openAddMenu(ShiftDayColumn *column) {
    // Only a copied shift can be pasted.
    if (!_copiedShift) return;
    if (_menu) _menu->close();
    auto *menu = new ShiftMenu(column->addButton());
    const int day = column->dayOfWeek();
    connect(menu->addEntry(QStringLiteral("Incolla"), QStringLiteral("clipboard-paste")),
            &QAbstractButton::clicked, this, [this, day] { paste(day); });
    connect(menu, &uikit::Popover::closed, menu, &QObject::deleteLater);
    _menu = menu;
    menu->open();
}

ShiftDayColumn *ShiftsTable::columnAt(QPoint globalPos) const {
    const DayDrag::Column *c = _drag.columnAt(globalPos);
    return c ? static_cast<ShiftDayColumn *>(c->widget) : nullptr;
}

void ShiftsTable::_beginDrag(ShiftCard *card, QPoint globalPos, QPoint hotSpot) {
    if (_menu) _menu->close();
    const int m = DayDrag::pictureMargin();
    QPointer<ShiftCard> dragged(card);
    _drag.begin(card, shiftWeekday(card->shift()->dayOfWeek), card->dragImage(),
                hotSpot + QPoint(m, m), globalPos, [dragged](bool on) {
                    if (dragged) dragged->setDragging(on);
                });
}

} // namespace velmaro
