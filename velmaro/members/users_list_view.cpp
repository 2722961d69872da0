#include "velmaro/members/users_list_view.h"

#include "velmaro/members/user_list_tile.h"
#include "velmaro/members/users_list_model.h"

#include <QScrollBar>

namespace velmaro {

namespace {
// Scrolled by the wheel: three steps a notch.
constexpr int kWheelStep = 24;
// Hidden rows kept for reuse: more than a tall window shows.
constexpr qsizetype kMaxSpare = 48;
} // namespace

UsersListView::UsersListView(UsersListModel &model, TileFactory makeTile, QWidget *parent)
    : QAbstractScrollArea(parent), _model(model), _makeTile(std::move(makeTile)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kWheelStep);

    // Every row has the height of a row with every line filled.
    {
        auto sample = std::make_shared<User>();
        sample->name = QStringLiteral("Mario");
        sample->surname = QStringLiteral("Rossi");
        sample->birthday = DateTime::fromLocal(1980, 1, 1);
        sample->flagged = 1;
        std::unique_ptr<UserListTile> probe(_makeTile(sample));
        _rowHeight = std::max(1, probe->sizeHint().height());
    }

    _validationDelay.setSingleShot(true);
    _validationDelay.setInterval(validationDelayMs);
    connect(&_validationDelay, &QTimer::timeout, this, &UsersListView::requestValidations);

    auto relayout = [this] {
        updateRange();
        layoutRows();
    };
    connect(&_model, &QAbstractItemModel::modelReset, this, relayout);
    connect(&_model, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(&_model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(&_model, &QAbstractItemModel::layoutChanged, this, relayout);
    connect(&_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &top, const QModelIndex &bottom, const QList<int> &roles) {
                rowsChanged(top.row(), bottom.row(), roles);
            });
    updateRange();
}

int UsersListView::scrollOffset() const { return verticalScrollBar()->value(); }

void UsersListView::setScrollOffset(int offset) {
    updateRange();
    verticalScrollBar()->setValue(offset);
    layoutRows();
}

int UsersListView::firstVisibleRow() const {
    if (_model.rowCount() == 0) return -1;
    return std::min(_model.rowCount() - 1, scrollOffset() / _rowHeight);
}

int UsersListView::lastVisibleRow() const {
    if (_model.rowCount() == 0) return -1;
    const int bottom = scrollOffset() + std::max(1, viewport()->height()) - 1;
    return std::min(_model.rowCount() - 1, bottom / _rowHeight);
}

UserListTile *UsersListView::tileAt(int row) const {
    const auto member = _model.memberAt(row);
    if (!member) return nullptr;
    const auto it = _tiles.constFind(member.get());
    return it == _tiles.cend() ? nullptr : it->tile.data();
}

void UsersListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    layoutRows();
}

void UsersListView::scrollContentsBy(int, int) {
    layoutRows();
    emit scrolled(scrollOffset());
}

void UsersListView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    layoutRows();
}

void UsersListView::updateRange() {
    const int page = std::max(1, viewport()->height());
    const qint64 content = qint64(_model.rowCount()) * _rowHeight;
    auto *bar = verticalScrollBar();
    bar->setPageStep(page);
    bar->setRange(0, int(std::clamp<qint64>(content - page, 0, INT_MAX)));
}

void UsersListView::layoutRows() {
    const int first = isVisible() ? firstVisibleRow() : -1;
    const int last = first >= 0 ? lastVisibleRow() : -2;

    // Rows that stay in view keep their widget; those that left hand theirs
    // to the rows coming into view, in place, so that nothing is hidden and
    // shown again.
    QHash<const User *, Placed> inView;
    QList<std::pair<int, std::shared_ptr<User>>> arriving;
    QList<UserListTile *> leaving;
    for (int row = first; row <= last; ++row) {
        const auto member = _model.memberAt(row);
        Placed placed = _tiles.take(member.get());
        if (placed.tile && placed.member.lock() == member) {
            placed.row = row;
            inView.insert(member.get(), std::move(placed));
        } else {
            if (placed.tile) leaving << placed.tile;
            arriving.push_back({row, member});
        }
    }
    for (const Placed &gone : std::as_const(_tiles))
        if (gone.tile) leaving << gone.tile;
    _tiles.clear();
    for (const auto &[row, member] : arriving) {
        UserListTile *tile = leaving.isEmpty() ? acquire(member) : leaving.takeLast();
        if (tile->member() != member)
            tile->setMember(member, _model.validationAt(row));
        else
            tile->setValidation(_model.validationAt(row));
        inView.insert(member.get(), {tile, member, row});
    }
    for (UserListTile *tile : leaving)
        release(tile);
    _tiles = std::move(inView);

    const int offset = scrollOffset(), width = viewport()->width();
    for (const Placed &placed : std::as_const(_tiles)) {
        placed.tile->setGeometry(0, placed.row * _rowHeight - offset, width, _rowHeight);
        placed.tile->show();
    }
    if (first >= 0) _validationDelay.start();
}

UserListTile *UsersListView::acquire(const std::shared_ptr<User> &member) {
    UserListTile *tile = nullptr;
    while (!tile && !_spare.isEmpty())
        tile = _spare.takeLast();
    if (!tile) {
        tile = _makeTile(member);
        tile->setParent(viewport());
    }
    return tile;
}

void UsersListView::release(UserListTile *tile) {
    tile->hide();
    // A row may be running its own click: it goes once control is back.
    if (_spare.size() < kMaxSpare)
        _spare << tile;
    else
        tile->deleteLater();
}

void UsersListView::rowsChanged(int first, int last, const QList<int> &roles) {
    const bool validationOnly =
        !roles.isEmpty() && std::all_of(roles.cbegin(), roles.cend(),
                                        [](int r) { return r == UsersListModel::validationRole; });
    if (!validationOnly) {
        // Another member in those rows: the layout gives them theirs.
        layoutRows();
        return;
    }
    for (int row = first; row <= last; ++row) {
        const auto member = _model.memberAt(row);
        const auto it = member ? _tiles.constFind(member.get()) : _tiles.cend();
        if (it != _tiles.cend() && it->tile) it->tile->setValidation(_model.validationAt(row));
    }
}

void UsersListView::requestValidations() {
    const int first = firstVisibleRow(), last = lastVisibleRow();
    if (first < 0 || !isVisible()) return;
    for (int row = first; row <= last; ++row)
        _model.requestValidation(row);
}

} // namespace velmaro
