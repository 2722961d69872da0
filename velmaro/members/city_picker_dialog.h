#pragma once

#include "ui_kit/overlays/dialog.h"
#include "velmaro_core/models/city.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>
#include <vector>

class QAbstractListModel;
class QStackedWidget;

namespace uikit {
class LazyListView;
class Text;
class TextField;
} // namespace uikit

namespace velmaro {

// "Seleziona città": the Italian municipalities, searched by name as the desk
// types. A tap on one closes the dialog with it; when the search finds none,
// a town typed by hand closes it with that text. A click outside closes it
// with nothing.
class CityPickerDialog : public uikit::Dialog {
    Q_OBJECT
public:
    // A municipality of the list or a name typed by hand.
    using Choice = std::variant<City, QString>;

    explicit CityPickerDialog(QWidget *context);
    ~CityPickerDialog() override;

    // Opens the dialog over the window of `context` and resolves once it is
    // closed; nothing when it was dismissed.
    static QCoro::Task<std::optional<Choice>> pick(QWidget *context);

    // The search's results, in the list's order.
    const std::vector<City> &results() const { return _results; }
    void search(const QString &text);
    // The towns whose name contains the text: the one called so first, then
    // those whose name starts with it, then the rest.
    static std::vector<City> ranked(const QString &text);
    // Closes the dialog with the result at that row.
    void choose(int row);
    // Closes the dialog with the town typed by hand.
    void confirmTyped();

    uikit::TextField *searchField() const { return _search; }
    uikit::TextField *typedField() const { return _typed; }
    uikit::Button *confirmButton() const { return _confirm; }
    uikit::Text *countLabel() const { return _count; }
    uikit::LazyListView *listView() const { return _list; }
    bool showsNoResults() const;

    static constexpr int side = 400;
    static constexpr int rowHeight = 60;
    static constexpr int visibleRows = 6;

private:
    std::vector<City> _results;
    QAbstractListModel *_model;
    uikit::TextField *_search;
    uikit::Text *_count;
    QStackedWidget *_stack;
    uikit::LazyListView *_list;
    QWidget *_empty;
    uikit::TextField *_typed;
    uikit::Button *_confirm;
};

} // namespace velmaro

Q_DECLARE_METATYPE(velmaro::CityPickerDialog::Choice)
