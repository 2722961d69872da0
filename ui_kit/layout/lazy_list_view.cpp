#include "ui_kit/layout/lazy_list_view.h"

#include <QAbstractItemModel>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace uikit {

LazyListView::LazyListView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

void LazyListView::setModel(QAbstractItemModel *model) {
    for (const auto &c : _connections)
        disconnect(c);
    _connections.clear();
    _model = model;
    if (model) {
        const auto all = [this] { rebuildAll(); };
        _connections = {
            connect(model, &QAbstractItemModel::modelReset, this, all),
            connect(model, &QAbstractItemModel::rowsInserted, this, all),
            connect(model, &QAbstractItemModel::rowsRemoved, this, all),
            connect(model, &QAbstractItemModel::rowsMoved, this, all),
            connect(model, &QAbstractItemModel::layoutChanged, this, all),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to) {
                        rebuildRows(from.row(), to.row());
                    }),
        };
    }
    rebuildAll();
}

void LazyListView::setRowFactory(RowFactory factory) {
    _factory = std::move(factory);
    rebuildAll();
}

void LazyListView::setRowHeight(int px) {
    _rowHeight = std::max(1, px);
    layoutRows();
}

void LazyListView::setOverscan(int rows) {
    _overscan = std::max(0, rows);
    layoutRows();
}

QWidget *LazyListView::rowWidget(int row) const {
    const auto it = _rows.find(row);
    return it == _rows.end() ? nullptr : it->second.data();
}

QList<int> LazyListView::builtRows() const {
    QList<int> out;
    for (const auto &[row, widget] : _rows)
        if (widget) out.push_back(row);
    return out;
}

void LazyListView::scrollToRow(int row) { verticalScrollBar()->setValue(row * _rowHeight); }

void LazyListView::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    layoutRows();
}

void LazyListView::scrollContentsBy(int, int) { layoutRows(); }

int LazyListView::rowCount() const { return _model ? _model->rowCount() : 0; }

void LazyListView::rebuildAll() { rebuildRows(0, std::numeric_limits<int>::max()); }

void LazyListView::rebuildRows(int first, int last) {
    dropRows([&](int row) { return row >= first && row <= last; });
    layoutRows();
}

void LazyListView::dropRows(const std::function<bool(int)> &which) {
    // Deleted later: the change may come from inside a row (a click on it).
    for (auto it = _rows.begin(); it != _rows.end();) {
        if (it->second && !which(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            it->second->hide();
            it->second->deleteLater();
        }
        it = _rows.erase(it);
    }
}

void LazyListView::layoutRows() {
    // Setting the range can move the bar, which comes back here.
    if (_laying) return;
    _laying = true;
    const int count = rowCount();
    const int viewHeight = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, count * _rowHeight - viewHeight));
    bar->setPageStep(viewHeight);
    bar->setSingleStep(std::max(1, _rowHeight / 2));
    const int top = bar->value();

    int first = 0, last = -1;
    if (count > 0 && _factory) {
        first = std::max(0, top / _rowHeight - _overscan);
        last = std::min(count - 1, (top + viewHeight) / _rowHeight + _overscan);
    }
    dropRows([&](int row) { return row < first || row > last; });
    for (int row = first; row <= last; ++row) {
        QPointer<QWidget> &widget = _rows[row];
        if (!widget) {
            widget = _factory(row);
            if (!widget) continue;
            widget->setParent(viewport());
            widget->show();
        }
        widget->setGeometry(0, row * _rowHeight - top, viewport()->width(), _rowHeight);
    }
    _laying = false;
}

} // namespace uikit
