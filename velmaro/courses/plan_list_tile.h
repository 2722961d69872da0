#pragma once

#include "velmaro_core/models/plan.h"

#include "velmaro/courses/tappable_row.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// One plan of the section "Piani": name, description, price and days; a tap
// edits it, the trash button deletes it after a confirmation. Either way the
// row then tells that the plans changed.
class PlanListTile : public TappableRow {
    Q_OBJECT
public:
    explicit PlanListTile(std::shared_ptr<Plan> plan, QWidget *parent = nullptr);

    const std::shared_ptr<Plan> &plan() const { return _plan; }
    uikit::Text *nameLabel() const { return _name; }
    uikit::Text *descriptionLabel() const { return _description; }
    // The price and days badges, as shown.
    QStringList badgeTexts() const { return _badges; }
    uikit::Button *deleteButton() const { return _deleteButton; }

    QCoro::Task<void> _edit();
    QCoro::Task<void> _delete();

signals:
    // After the dialog closed or the plan was deleted.
    void changed();

private:
    QWidget *_buildBadge(const QString &icon, const QString &text);

    std::shared_ptr<Plan> _plan;
    uikit::Text *_name;
    uikit::Text *_description;
    QStringList _badges;
    uikit::Button *_deleteButton;
};

} // namespace velmaro
