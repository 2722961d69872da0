#pragma once

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

#include <functional>
#include <map>

namespace uikit {

// A vertical list over a model whose rows all have one height. Only the rows
// in view, and a few on either side, have a widget: a list of thousands
// scrolls without a widget (and its photo requests) per row. Widgets that
// leave the view are deleted and built again when they come back.
class LazyListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Builds the widget of one row; the view owns it.
    using RowFactory = std::function<QWidget *(int row)>;

    explicit LazyListView(QWidget *parent = nullptr);

    // Not owned. A reset, an insertion, a removal or a move rebuilds the rows
    // in view; a change of data rebuilds the changed ones.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return _model; }
    void setRowFactory(RowFactory factory);
    void setRowHeight(int px);
    int rowHeight() const { return _rowHeight; }
    // Rows built beyond each edge of the view.
    void setOverscan(int rows);

    // The row's widget while it has one, else null.
    QWidget *rowWidget(int row) const;
    // The rows that have a widget now, in order.
    QList<int> builtRows() const;
    void scrollToRow(int row);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuildAll();
    void rebuildRows(int first, int last);
    // Deletes the widgets of the rows for which which(row) holds (and any gone already).
    void dropRows(const std::function<bool(int)> &which);
    void layoutRows();
    int rowCount() const;

    QPointer<QAbstractItemModel> _model;
    QList<QMetaObject::Connection> _connections;
    RowFactory _factory;
    int _rowHeight = 64;
    int _overscan = 4;
    std::map<int, QPointer<QWidget>> _rows;
    bool _laying = false;
};

} // namespace uikit
