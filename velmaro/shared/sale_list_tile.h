#pragma once

#include "ui_kit/layout/painted_texts.h"
#include "velmaro/shared/clickable_row.h"
#include "velmaro_core/models/sale.h"
#include "velmaro_core/models/user.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace uikit {
class Badge;
class Button;
class Shimmer;
} // namespace uikit

namespace velmaro {

// One saved sale: its number, date, member, payment badges and total, and a
// delete button. A tap opens the sale's details on the same sale object; the
// change action runs when they close and after a deletion, so the owner
// reloads its list. The row paints its texts itself: a list builds a dozen
// of them at every scroll.
class SaleListTile : public ClickableRow, public uikit::PaintsTexts {
    Q_OBJECT
public:
    SaleListTile(std::shared_ptr<Sale> sale, std::function<void()> onChanged,
                 QWidget *parent = nullptr);

    const std::shared_ptr<Sale> &sale() const { return _sale; }
    // The member's name as shown; empty while it is read.
    QString memberText() const { return _member; }
    bool isMemberLoading() const { return _shimmer != nullptr; }
    uikit::Button *deleteButton() const { return _delete; }
    // The texts of the badges, in order.
    QStringList badgeTexts() const;
    // "#12", the date and the total as the row writes them.
    QString numberText() const { return _number; }
    QString dateText() const { return _date; }
    QString totalText() const { return _total; }
    QList<uikit::PaintedText> paintedTexts() const override;

    // Every row has this height, so long lists are built lazily.
    static constexpr int rowHeight = 62;

    // "Mario Rossi"; "-" for a missing part, so "- -" for no member.
    static QString memberName(const std::optional<User> &member);

    // The details sheet from the bottom, then the change action.
    QCoro::Task<void> openDetails();
    // The confirmation, the deletion, then the change action.
    QCoro::Task<void> confirmDelete();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QCoro::Task<void> _loadMember();
    // Where the painted parts and the child widgets go at the current width.
    struct Geometry {
        QRect number, dateIcon, date, memberIcon, member, totalCaption, total;
    };
    Geometry _geometry() const;
    QList<uikit::PaintedText> _texts(const Geometry &g) const;
    void _placeChildren();

    std::shared_ptr<Sale> _sale;
    std::function<void()> _onChanged;
    QString _number, _date, _total, _member;
    QList<uikit::Badge *> _badges;
    uikit::Shimmer *_shimmer;
    uikit::Button *_delete;
};

} // namespace velmaro
