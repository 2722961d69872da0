#pragma once

#include "velmaro_core/models/user.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace uikit {
class Button;
class LazyListView;
class Text;
class TextField;
} // namespace uikit

namespace velmaro {

// The members to pick a campaign's recipients from: every member of the local
// backend, searched by name, each with a box to tick. It starts from the
// selection it is given and hands every change of it on, in the order the
// members were chosen. Members without an id cannot be chosen.
class RecipientsPicker : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(QList<User>)>;

    RecipientsPicker(const QList<User> &selection, Changed changed, QWidget *parent = nullptr);

    enum class State { loading, failed, ready };
    State state() const { return _state; }

    // While ready.
    uikit::TextField *searchField() const { return _search; }
    uikit::Button *selectAllButton() const { return _selectAll; }
    uikit::Text *countLabel() const { return _count; }
    uikit::LazyListView *listView() const { return _list; }

    // The members the search shows, in the order of the list.
    QList<User> visibleMembers() const;
    QList<User> selection() const;
    bool isSelected(int id) const { return _selected.contains(id); }
    // Ticks or unticks a member, as its box does.
    void setChecked(const User &member, bool checked);
    // "Seleziona tutti" / "Deseleziona tutti".
    void toggleAllVisible();

    static constexpr int maxListHeight = 260, rowHeight = 48;

private:
    class Model;

    QCoro::Task<void> _load();
    void _showReady();
    void _filter(const QString &query);
    void _selectionChanged();
    void _refreshControls();
    QWidget *_buildRow(int row);

    Changed _changed;
    State _state = State::loading;
    QVBoxLayout *_layout;
    QPointer<QWidget> _content;

    std::vector<User> _members;
    std::vector<QString> _keys; // lower-cased "name surname" of each member
    QList<int> _visible;        // indexes into _members
    // The selection: ids in the order chosen, and each member by id.
    QList<int> _order;
    QHash<int, User> _selected;

    uikit::TextField *_search = nullptr;
    uikit::Button *_selectAll = nullptr;
    uikit::Text *_count = nullptr;
    uikit::LazyListView *_list = nullptr;
    QWidget *_empty = nullptr;
    QWidget *_frame = nullptr;
    Model *_model = nullptr;
};

} // namespace velmaro
