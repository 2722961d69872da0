#pragma once

#include "ui_kit/layout/page.h"
#include "velmaro/sales/sale_filter.h"
#include "velmaro/shared/record_list_model.h"
#include "velmaro_core/models/sale.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

#include <optional>

class QVariantAnimation;

namespace uikit {
class Button;
class CrossFade;
class DateRangePicker;
class LazyListView;
class Select;
class Switch;
class TextField;
} // namespace uikit

namespace velmaro {

class PendingSalesCard;
class PeriodRevenueCard;
class TopProductCard;

// The page "Vendite": the sales of a range of dates, narrowed by a search
// text and a payment state, a day back and forth, three figure cards on
// request, the export to CSV and the product catalogue. Its state lives as
// long as the page; every change reads the list again.
class SalesScreen : public uikit::Page {
    Q_OBJECT
public:
    explicit SalesScreen(const Clock &clock = Clock::system(), QWidget *parent = nullptr);

    const QString &searchText() const { return _search; }
    SaleFilter filter() const { return _filter; }
    const std::optional<DateTime> &start() const { return _start; }
    const std::optional<DateTime> &end() const { return _end; }
    bool showsFigures() const { return _showFigures; }

    void setSearchText(const QString &text);
    void setFilter(SaleFilter filter);
    void setRange(std::optional<DateTime> start, std::optional<DateTime> end);
    void setShowFigures(bool on);
    // Both ends become the start (now without one) 24 hours earlier or later.
    void previousDay();
    void nextDay();
    // "Esporta": the listed sales to "Vendite.csv" in a folder the desk picks.
    QCoro::Task<void> exportSales();
    QCoro::Task<void> openProducts();

    enum class State { loading, failed, empty, list };
    State state() const { return _state; }
    uikit::TextField *searchField() const { return _searchField; }
    uikit::Select *filterSelect() const { return _select; }
    uikit::DateRangePicker *picker() const { return _picker; }
    uikit::Button *previousButton() const { return _previous; }
    uikit::Button *nextButton() const { return _next; }
    uikit::Switch *figuresSwitch() const { return _switch; }
    uikit::Button *exportButton() const { return _export; }
    uikit::Button *productsButton() const { return _products; }
    uikit::LazyListView *listView() const { return _list; }
    RecordListModel<Sale> *model() const { return _model; }
    PeriodRevenueCard *revenueCard() const { return _revenue; }
    PendingSalesCard *pendingCard() const { return _pending; }
    TopProductCard *topProductCard() const { return _top; }

signals:
    // The answer of the latest read of the list is on screen.
    void loaded();

private:
    void _rebuild();
    void _stepDay(int direction);
    void _buildFigures();
    void _animateFigures(bool open);
    QCoro::Task<void> _load(quint64 generation);
    void _showState(QWidget *content, State state);

    const Clock &_clock;
    QString _search;
    SaleFilter _filter = SaleFilter::all;
    std::optional<DateTime> _start, _end;
    bool _showFigures = false;

    uikit::TextField *_searchField;
    uikit::Select *_select;
    uikit::Button *_previous, *_next, *_export, *_products;
    uikit::DateRangePicker *_picker;
    uikit::Switch *_switch;
    QWidget *_figures;
    QVariantAnimation *_figuresAnimation;
    PeriodRevenueCard *_revenue = nullptr;
    PendingSalesCard *_pending = nullptr;
    TopProductCard *_top = nullptr;
    uikit::CrossFade *_body;
    uikit::LazyListView *_list = nullptr;
    RecordListModel<Sale> *_model = nullptr;
    State _state = State::loading;
    quint64 _generation = 0;
};

} // namespace velmaro
