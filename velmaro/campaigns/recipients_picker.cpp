#include "velmaro/campaigns/recipients_picker.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/checkbox.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/count_text.h"
#include "velmaro/frame/error_state_widget.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/frame/themed_widget.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/errors.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QSignalBlocker>
#include <QtDebug>
#include <QVBoxLayout>

namespace velmaro {

namespace {

QString fullName(const User &u) {
    return (u.name.value_or(QString()) + QLatin1Char(' ') + u.surname.value_or(QString()))
        .trimmed();
}

// The e-mail, else the phone; empty when there is neither.
QString contact(const User &u) {
    if (u.email && !u.email->isEmpty()) return *u.email;
    if (u.phone && !u.phone->isEmpty()) return *u.phone;
    return {};
}

// A member's row: a click anywhere on it ticks its box.
class MemberRow : public QWidget {
public:
    MemberRow(const User &member, bool checked) {
        setCursor(Qt::PointingHandCursor);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 0, 12, 0);
        l->setSpacing(12);
        _box = new uikit::Checkbox;
        _box->setChecked(checked);
        _box->setEnabled(member.id.has_value());
        l->addWidget(_box);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *name = new uikit::Text(fullName(member), uikit::TextStyle::small);
        name->setWeight(QFont::Medium);
        name->setElided(true);
        texts->addWidget(name);
        if (const QString c = contact(member); !c.isEmpty()) {
            auto *line =
                new uikit::Text(c, uikit::TextStyle::caption, uikit::Role::mutedForeground);
            line->setElided(true);
            texts->addWidget(line);
        }
        l->addLayout(texts, 1);
    }
    uikit::Checkbox *box() const { return _box; }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) &&
            _box->isEnabled())
            _box->click();
    }
    void paintEvent(QPaintEvent *) override {
        if (!underMouse()) return;
        QPainter p(this);
        p.fillRect(rect(), uikit::themeColors().accent);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    uikit::Checkbox *_box;
};

// The framed box around the list.
class ListFrame : public ThemedWidget {
protected:
    void paint(QPainter &p) override {
        p.setPen(QPen(uikit::themeColors().border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), uikit::radius(),
                          uikit::radius());
    }
};

} // namespace

// The visible members as rows of a list model, for the lazy list.
class RecipientsPicker::Model : public QAbstractListModel {
public:
    explicit Model(RecipientsPicker *picker) : QAbstractListModel(picker), _picker(picker) {}
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(_picker->_visible.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
        return fullName(_picker->_members[std::size_t(_picker->_visible[index.row()])]);
    }
    void reset(const std::function<void()> &change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void changedAll() {
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
    }

private:
    RecipientsPicker *_picker;
};

RecipientsPicker::RecipientsPicker(const QList<User> &selection, Changed changed, QWidget *parent)
    : QWidget(parent), _changed(std::move(changed)) {
    for (const User &u : selection) {
        if (!u.id) continue;
        if (!_selected.contains(*u.id)) _order << *u.id;
        _selected.insert(*u.id, u);
    }
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(10);
    auto *waiting = new QWidget;
    auto *l = new QVBoxLayout(waiting);
    l->setContentsMargins(0, 30, 0, 30);
    l->addWidget(new AppProgressIndicator(), 0, Qt::AlignCenter);
    _content = waiting;
    _layout->addWidget(waiting);
    _load();
}

QCoro::Task<void> RecipientsPicker::_load() {
    QPointer<RecipientsPicker> self(this);
    QList<User> members;
    // Built apart: GCC 12 destroys a braced argument of a co_await twice.
    UserRepository::ListArgs everyone;
    try {
        members = co_await UserRepository::list(std::move(everyone));
    } catch (const std::exception &e) {
        if (!self) co_return;
        qWarning() << "campaigns: the members could not be read:" << errorText(e);
        _state = State::failed;
        delete _content;
        _content =
            new ErrorStateWidget(QStringLiteral("Errore nel caricamento degli utenti"), true);
        _layout->addWidget(_content);
        co_return;
    }
    if (!self) co_return;
    _members.reserve(std::size_t(members.size()));
    _keys.reserve(std::size_t(members.size()));
    for (User &m : members) {
        _keys.push_back(
            (m.name.value_or(QString()) + QLatin1Char(' ') + m.surname.value_or(QString()))
                .toLower());
        _members.push_back(std::move(m));
    }
    _showReady();
}

void RecipientsPicker::_showReady() {
    _state = State::ready;
    delete _content;
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);

    _search = new uikit::TextField({}, QStringLiteral("Cerca utente..."));
    _search->setLeadingIcon(QStringLiteral("search"));
    connect(_search, &uikit::TextField::textEdited, this, &RecipientsPicker::_filter);
    _selectAll =
        new uikit::Button(QStringLiteral("Seleziona tutti"), uikit::Button::Variant::ghost);
    connect(_selectAll, &QPushButton::clicked, this, &RecipientsPicker::toggleAllVisible);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(_search, 1);
    top->addWidget(_selectAll);
    l->addLayout(top);

    _count = new uikit::Text({}, uikit::TextStyle::small, uikit::Role::mutedForeground);
    l->addWidget(_count);

    _frame = new ListFrame;
    auto *frame = new QVBoxLayout(_frame);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->setSpacing(0);
    _model = new Model(this);
    _list = new uikit::LazyListView;
    _list->setFrameShape(QFrame::NoFrame);
    _list->viewport()->setAutoFillBackground(false);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setRowHeight(rowHeight);
    _list->setRowFactory([this](int row) { return _buildRow(row); });
    _list->setModel(_model);
    frame->addWidget(_list);
    _empty =
        new NoItemsWidget(QStringLiteral("users"), QStringLiteral("Nessun utente trovato"), true);
    frame->addWidget(_empty);
    l->addWidget(_frame);

    _content = box;
    _layout->addWidget(box);
    _filter(QString());
}

QWidget *RecipientsPicker::_buildRow(int row) {
    const User &member = _members[std::size_t(_visible[row])];
    auto *w = new MemberRow(member, member.id && _selected.contains(*member.id));
    connect(w->box(), &QAbstractButton::toggled, this,
            [this, member](bool on) { setChecked(member, on); });
    return w;
}

void RecipientsPicker::_filter(const QString &query) {
    const QString q = query.toLower();
    _model->reset([&] {
        _visible.clear();
        for (std::size_t i = 0; i < _members.size(); ++i)
            if (q.isEmpty() || _keys[i].contains(q)) _visible << int(i);
    });
    const bool none = _visible.isEmpty();
    _list->setVisible(!none);
    _empty->setVisible(none);
    // The box is as tall as its rows, up to its most.
    _list->setFixedHeight(std::min(maxListHeight, int(_visible.size()) * rowHeight));
    _refreshControls();
}

QList<User> RecipientsPicker::visibleMembers() const {
    QList<User> out;
    out.reserve(_visible.size());
    for (int i : _visible)
        out << _members[std::size_t(i)];
    return out;
}

QList<User> RecipientsPicker::selection() const {
    QList<User> out;
    out.reserve(_order.size());
    for (int id : _order)
        out << _selected.value(id);
    return out;
}

void RecipientsPicker::setChecked(const User &member, bool checked) {
    if (!member.id) return;
    const int id = *member.id;
    if (checked) {
        if (!_selected.contains(id)) _order << id;
        _selected.insert(id, member);
    } else if (_selected.remove(id)) {
        _order.removeOne(id);
    }
    // The member's box, when it is in view, shows it (it may not be the one ticked).
    if (_list) {
        for (qsizetype row = 0; row < _visible.size(); ++row) {
            if (_members[std::size_t(_visible[row])].id != id) continue;
            if (QWidget *w = _list->rowWidget(int(row))) {
                auto *box = w->findChild<uikit::Checkbox *>();
                const QSignalBlocker quiet(box);
                box->setChecked(checked);
            }
            break;
        }
    }
    _selectionChanged();
}

void RecipientsPicker::toggleAllVisible() {
    std::vector<const User *> shown;
    for (int i : _visible)
        if (_members[std::size_t(i)].id) shown.push_back(&_members[std::size_t(i)]);
    if (shown.empty()) return;
    const bool allIn = std::all_of(shown.begin(), shown.end(),
                                   [this](const User *u) { return _selected.contains(*u->id); });
    if (allIn) {
        QSet<int> gone;
        for (const User *u : shown)
            gone.insert(*u->id);
        for (int id : gone)
            _selected.remove(id);
        _order.removeIf([&gone](int id) { return gone.contains(id); });
    } else {
        for (const User *u : shown) {
            if (!_selected.contains(*u->id)) _order << *u->id;
            _selected.insert(*u->id, *u);
        }
    }
    // The boxes in view show the new state.
    _model->changedAll();
    _selectionChanged();
}

void RecipientsPicker::_selectionChanged() {
    _refreshControls();
    if (_changed) _changed(selection());
}

void RecipientsPicker::_refreshControls() {
    if (_state != State::ready) return;
    _count->setText(countText(_order.size(), QStringLiteral("destinatario selezionato"),
                              QStringLiteral("destinatari selezionati")));
    bool any = false, all = true;
    for (int i : _visible) {
        any = true;
        const User &u = _members[std::size_t(i)];
        if (!u.id || !_selected.contains(*u.id)) all = false;
    }
    _selectAll->setText(any && all ? QStringLiteral("Deseleziona tutti")
                                   : QStringLiteral("Seleziona tutti"));
    _selectAll->setEnabled(any);
}

} // namespace velmaro
