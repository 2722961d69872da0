#include "velmaro/courses/booking_user_select.h"

#include "velmaro/courses/booking_card.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/scroll_area.h"
#include "ui_kit/overlays/popover.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/user_circle_avatar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kVisibleRows = 5;

// One member in the list: avatar, name and, when there is one, the e-mail.
class MemberRow : public QAbstractButton {
public:
    explicit MemberRow(const User &member) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // A button's labels would take its button text colour over their own.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setText(BookingCard::memberName(member));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        auto *avatar = new UserCircleAvatar(member);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *name = new uikit::Text(text(), uikit::TextStyle::body);
        name->setWeight(QFont::Medium);
        texts->addWidget(name);
        if (member.email && !member.email->isEmpty()) {
            auto *mail = new uikit::Text(*member.email, uikit::TextStyle::caption,
                                         uikit::Role::mutedForeground);
            mail->setPixelSize(12);
            texts->addWidget(mail);
        }
        for (auto *t : findChildren<uikit::Text *>())
            t->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addLayout(texts, 1);
        row->setAlignment(texts, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!underMouse() && !hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(uikit::themeColors().accent);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};
} // namespace

BookingUserSelect::BookingUserSelect(QList<std::shared_ptr<User>> members, QWidget *parent)
    : uikit::Select(QStringLiteral("Seleziona utente"), parent), _members(std::move(members)) {}

QList<std::shared_ptr<User>>
BookingUserSelect::filterUsers(const QList<std::shared_ptr<User>> &members, const QString &search) {
    if (search.isEmpty()) return members;
    const QString needle = search.toLower();
    QList<std::shared_ptr<User>> out;
    for (const auto &m : members) {
        const QString name =
            (m->name.value_or(QString()) + QLatin1Char(' ') + m->surname.value_or(QString()))
                .toLower();
        if (name.contains(needle) || m->email.value_or(QString()).toLower().contains(needle))
            out << m;
    }
    return out;
}

bool BookingUserSelect::isMemberListOpen() const { return _list && _list->isOpen(); }

bool BookingUserSelect::showsNoMembers() const { return _none && !_none->isHidden(); }

void BookingUserSelect::openMemberList() {
    if (!isEnabled() || isMemberListOpen()) return;
    if (_list) _list->deleteLater();
    _list = new uikit::Popover(this);
    _list->setMatchAnchorWidth(true);
    _list->setPadding(4);
    _list->setGap(4);
    _search = new QLineEdit;
    _search->setPlaceholderText(QStringLiteral("Cerca utente..."));
    _search->addAction(uikit::icon(QStringLiteral("search"), uikit::themeColors().mutedForeground),
                       QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, &BookingUserSelect::_fillRows);
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        if (!_rows.isEmpty()) chooseRow(0);
    });
    _list->body()->addWidget(_search);

    auto *content = new QWidget;
    _rowsBox = new QVBoxLayout(content);
    _rowsBox->setContentsMargins(0, 0, 0, 0);
    _rowsBox->setSpacing(2);
    _area = uikit::scrollArea(content);
    _list->body()->addWidget(_area);
    _none = new uikit::Text(QStringLiteral("Nessun utente trovato"), uikit::TextStyle::body,
                            uikit::Role::mutedForeground);
    _none->setAlignment(Qt::AlignCenter);
    _none->setMinimumHeight(48);
    _list->body()->addWidget(_none);
    connect(_list, &uikit::Popover::closed, this, qOverload<>(&QWidget::update));
    _fillRows({});
    _list->open();
    _search->setFocus(Qt::PopupFocusReason);
}

void BookingUserSelect::_fillRows(const QString &search) {
    while (QLayoutItem *item = _rowsBox->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _rows.clear();
    _shown = filterUsers(_members, search).mid(0, maxOptions);
    for (int i = 0; i < _shown.size(); ++i) {
        auto *row = new MemberRow(*_shown[i]);
        connect(row, &QAbstractButton::clicked, this, [this, i] { chooseRow(i); });
        _rowsBox->addWidget(row);
        _rows << row;
    }
    _rowsBox->addStretch(1);
    // As high as the rows, up to a few of them; more scroll.
    const int rowHeight = _rows.isEmpty() ? 0 : _rows.first()->sizeHint().height();
    _area->setFixedHeight(int(std::min<qsizetype>(_rows.size(), kVisibleRows)) * (rowHeight + 2));
    const bool none = _shown.isEmpty();
    _area->setVisible(!none);
    _none->setVisible(none);
    _list->reposition();
}

void BookingUserSelect::chooseRow(int row) {
    if (row < 0 || row >= _shown.size()) return;
    _member = _shown[row];
    setOptions({{BookingCard::memberName(*_member), _member->id.value_or(0)}});
    setCurrentIndex(0);
    closeMemberList();
    emit memberChosen(_member);
}

void BookingUserSelect::closeMemberList() {
    if (_list) _list->close();
    setFocus(Qt::PopupFocusReason);
}

void BookingUserSelect::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    isMemberListOpen() ? closeMemberList() : openMemberList();
}

void BookingUserSelect::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openMemberList();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace velmaro
