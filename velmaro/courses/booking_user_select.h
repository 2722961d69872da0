#pragma once

#include "ui_kit/controls/select.h"
#include "velmaro_core/models/user.h"

#include <QList>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace uikit {
class Popover;
class Text;
} // namespace uikit

namespace velmaro {

// The member choice of the booking dialog: a select whose list has a search
// field and shows, for the first members that pass it, their avatar, name and
// e-mail address.
class BookingUserSelect : public uikit::Select {
    Q_OBJECT
public:
    explicit BookingUserSelect(QList<std::shared_ptr<User>> members, QWidget *parent = nullptr);

    // Members whose "name surname" or e-mail address holds the search text,
    // letter case aside; all of them for an empty text. In the list's order.
    static QList<std::shared_ptr<User>> filterUsers(const QList<std::shared_ptr<User>> &members,
                                                    const QString &search);
    static constexpr int maxOptions = 20;

    const std::shared_ptr<User> &member() const { return _member; }

    void openMemberList();
    void closeMemberList();
    bool isMemberListOpen() const;
    QLineEdit *searchField() const { return _search; }
    // The rows of the open list, in order, and the text shown without any.
    QList<QAbstractButton *> optionRows() const { return _rows; }
    bool showsNoMembers() const;
    void chooseRow(int row);

signals:
    void memberChosen(std::shared_ptr<User> member);

protected:
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void _fillRows(const QString &search);

    QList<std::shared_ptr<User>> _members;
    QList<std::shared_ptr<User>> _shown;
    std::shared_ptr<User> _member;
    QPointer<uikit::Popover> _list;
    QLineEdit *_search = nullptr;
    QVBoxLayout *_rowsBox = nullptr;
    QWidget *_area = nullptr;
    uikit::Text *_none = nullptr;
    QList<QAbstractButton *> _rows;
};

} // namespace velmaro
