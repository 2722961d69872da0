#pragma once

#include "ui_kit/layout/page.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/util/clock.h"
#include "velmaro_core/util/date_time.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace uikit {
class Button;
class CrossFade;
class DateRangePicker;
class LazyListView;
class Text;
} // namespace uikit

namespace velmaro {

class EntriesListModel;
class UsersListProvider;

// The page "Accessi": the entries at the gate for a day or a range of days,
// a day back and forth, and the export of the range to CSV. The range starts
// at the current instant and lives as long as the page; the entries are
// fetched again at every change of range.
class EntriesScreen : public uikit::Page {
    Q_OBJECT
public:
    // The members list gives each row its member; it is read, not watched.
    explicit EntriesScreen(UsersListProvider &users, const Clock &clock = Clock::system(),
                           QWidget *parent = nullptr);
    // Over the program's members list.
    explicit EntriesScreen(QWidget *parent = nullptr);

    const std::optional<DateTime> &start() const { return _start; }
    const std::optional<DateTime> &end() const { return _end; }

    // As the range picker does: the picked range becomes the range shown.
    void setRange(std::optional<DateTime> start, std::optional<DateTime> end);
    // The day buttons: a calendar day before or after the start (the current
    // instant without one), at the same time of day, without an end.
    void previousDay();
    void nextDay();
    // "Esporta Accessi": a folder, the range's entries with their members,
    // "Accessi del <today>.csv"; either toast at the end.
    QCoro::Task<void> exportEntries();

    enum class State { loading, empty, list };
    State state() const { return _state; }
    // "N ingressi trovati" while the list is shown.
    QString countText() const;
    // The list on screen (null while loading or empty).
    uikit::LazyListView *listView() const { return _listView; }
    EntriesListModel *model() const { return _model; }
    uikit::DateRangePicker *picker() const { return _picker; }
    uikit::Button *exportButton() const { return _exportButton; }
    uikit::Button *previousButton() const { return _previous; }
    uikit::Button *nextButton() const { return _next; }

signals:
    // The answer of the latest fetch has been shown.
    void loaded();

private:
    void _stepDays(int days);
    void _reload();
    QCoro::Task<void> _load(quint64 generation, std::optional<DateTime> start,
                            std::optional<DateTime> end);
    void _showLoading();
    void _showEntries(QList<Entry> entries);

    UsersListProvider &_users;
    const Clock &_clock;
    std::optional<DateTime> _start, _end;
    quint64 _generation = 0;
    State _state = State::loading;
    uikit::Button *_exportButton, *_previous, *_next;
    uikit::DateRangePicker *_picker;
    uikit::CrossFade *_body;
    uikit::Text *_count = nullptr;
    uikit::LazyListView *_listView = nullptr;
    EntriesListModel *_model = nullptr;
};

} // namespace velmaro
