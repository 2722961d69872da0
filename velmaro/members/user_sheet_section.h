#pragma once

#include "velmaro_core/models/user.h"

#include <QWidget>

#include <memory>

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
    void setUser(std::shared_ptr<User> user) {
        _user = std::move(user);
        userReplaced();
    }

signals:
    // The section changed the member.
    void userChanged();

protected:
    // Shows the member now held; nothing by default.
    virtual void userReplaced() {}

    std::shared_ptr<User> _user;
};

} // namespace velmaro
