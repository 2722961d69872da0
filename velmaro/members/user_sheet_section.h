#pragma once

#include "velmaro_core/models/user.h"

#include <QApplication>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace velmaro {

// A tab of the member sheet. It edits the member object the sheet holds, in
// place, and tells the sheet after each change; after a save the sheet hands
// it the member as stored, the object the members list now holds.
class UserSheetSection : public QWidget {
    Q_OBJECT
public:
    explicit UserSheetSection(std::shared_ptr<User> user, QWidget *parent = nullptr)
        : QWidget(parent), _user(std::move(user)) {}

    const std::shared_ptr<User> &user() const { return _user; }
    // A tab that scrolls its own list is not put in the sheet's scroll area.
    virtual bool scrollsItself() const { return false; }
    void setUser(std::shared_ptr<User> user) {
        _user = std::move(user);
        userReplaced();
    }

    // "Mario Rossi" in an export's name; an absent part is left out.
    QString fullName() const {
        return QStringLiteral("%1 %2")
            .arg(_user->name.value_or(QString()), _user->surname.value_or(QString()))
            .trimmed();
    }

signals:
    // The section changed the member.
    void userChanged();

protected:
    // A read in progress: the bar, set in from each side by the window's
    // width divided by 3.8, over the rest of the column.
    void addLoadingIndicator(QVBoxLayout *column) const;
    // Shows the member now held; nothing by default.
    virtual void userReplaced() {}
    // For the destructors of the tabs with fields: a field that loses the
    // focus as it is destroyed commits its text into a tab already gone, so
    // the focus leaves while the tab is whole.
    void releaseFocus() {
        if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    }

    std::shared_ptr<User> _user;
};

} // namespace velmaro
