#pragma once

#include "velmaro/sales/clickable_row.h"
#include "velmaro_core/models/sale.h"
#include "velmaro_core/models/user.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// One saved sale: its number, date, member, payment badges and total, and a
// delete button. A tap opens the sale's details on the same sale object; the
// change action runs when they close and after a deletion, so the owner
// reloads its list.
class SaleListTile : public ClickableRow {
    Q_OBJECT
public:
    SaleListTile(std::shared_ptr<Sale> sale, std::function<void()> onChanged,
                 QWidget *parent = nullptr);

    const std::shared_ptr<Sale> &sale() const { return _sale; }
    // The member's name as shown; empty while it is read.
    QString memberText() const;
    bool isMemberLoading() const { return _memberLoading; }
    uikit::Button *deleteButton() const { return _delete; }
    // The texts of the badges, in order.
    QStringList badgeTexts() const;

    // Every row has this height, so long lists are built lazily.
    static constexpr int rowHeight = 62;

    // "Mario Rossi"; "-" for a missing part, so "- -" for no member.
    static QString memberName(const std::optional<User> &member);

    // The details sheet from the bottom, then the change action.
    QCoro::Task<void> openDetails();
    // The confirmation, the deletion, then the change action.
    QCoro::Task<void> confirmDelete();

private:
    QCoro::Task<void> loadMember();

    std::shared_ptr<Sale> _sale;
    std::function<void()> _onChanged;
    QHBoxLayout *_memberSlot;
    QWidget *_memberShown = nullptr;
    QWidget *_badges;
    uikit::Button *_delete;
    bool _memberLoading = true;
};

} // namespace velmaro
