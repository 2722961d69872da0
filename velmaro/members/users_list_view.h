#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace velmaro {

struct User;
class UserListTile;
class UsersListModel;

// The scrolling list of member rows. Only the rows in view exist as widgets,
// and a row that scrolls out of view is reused for one that scrolls in, so
// twenty thousand members cost no more than a screenful and scrolling builds
// no widgets. The rows in view ask for their validation once the list has
// stopped moving for a moment, so a fast scroll does not start a request for
// every row it passes.
class UsersListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using TileFactory = std::function<UserListTile *(const std::shared_ptr<User> &)>;

    UsersListView(UsersListModel &model, TileFactory makeTile, QWidget *parent = nullptr);

    int rowHeight() const { return _rowHeight; }
    int scrollOffset() const;
    void setScrollOffset(int offset);
    // The rows at least partly in view, -1 when there are none.
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    // The row's widget while it exists, null otherwise.
    UserListTile *tileAt(int row) const;
    // The rows in view.
    int tileCount() const { return int(_tiles.size()); }

    static constexpr int validationDelayMs = 100;

signals:
    void scrolled(int offset);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Placed {
        QPointer<UserListTile> tile;
        std::weak_ptr<User> member;
        int row = -1;
    };

    void updateRange();
    void layoutRows();
    UserListTile *acquire(const std::shared_ptr<User> &member);
    void release(UserListTile *tile);
    void rowsChanged(int first, int last, const QList<int> &roles);
    void requestValidations();

    UsersListModel &_model;
    TileFactory _makeTile;
    int _rowHeight;
    QHash<const User *, Placed> _tiles;
    // Rows out of view, hidden, ready to show another member.
    QList<QPointer<UserListTile>> _spare;
    QTimer _validationDelay;
};

} // namespace velmaro
