#pragma once

#include "ui_kit/layout/card.h"
#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmaro {

// What a sale sold, as the lines card shows it, in whole cents.
struct SoldLines {
    struct PlanRow {
        QString name;
        qint64 priceCents = 0;
    };
    // One name: its count and the price of the last line of that name.
    struct Group {
        QString name;
        qint64 priceCents = 0;
        int count = 0;
        qint64 amountCents() const { return priceCents * count; }
    };

    std::optional<PlanRow> plan;
    QList<Group> groups;

    // The plan's row (0 without one) and every group's price times count.
    qint64 totalCents() const;

    // A saved sale. With its plan found, the plan's row takes the price of the
    // line its checkout wrote (the plan sold at that price), and that line is
    // no product; every other line is grouped by name. Without the plan (none,
    // not found, still being read) every line is grouped.
    static SoldLines ofSale(const QList<Product> &products, const std::optional<Plan> &plan);
    // A draft: its plan at the plan's price (the checkout adds its line) and
    // every product grouped.
    static SoldLines ofDraft(const QList<Product> &products, const std::optional<Plan> &plan);
};

// The products grouped by name in order of first occurrence: for each name
// the positions of its first and last lines and their count.
struct NameGroup {
    QString name;
    int first = 0, last = 0, count = 0;
};
QList<NameGroup> groupByName(const QList<Product> &products);

// "Dettagli vendita": the plan's row, the product groups, "Totale".
class SaleLinesCard : public uikit::Card {
    Q_OBJECT
public:
    explicit SaleLinesCard(QWidget *parent = nullptr);

    // The plan's name as its row shows it when it has none.
    void setEmptyPlanName(const QString &text) { _emptyPlanName = text; }
    // With planLoading, a progress indicator stands first.
    void setLines(const SoldLines &lines, bool planLoading);

    const SoldLines &lines() const { return _lines; }
    bool isPlanLoading() const { return _loading; }
    // Each row's texts joined by " | " (plan and groups, then "Totale").
    QStringList rowTexts() const;

private:
    QWidget *_content = nullptr;
    SoldLines _lines;
    bool _loading = false;
    QString _emptyPlanName = QStringLiteral("-");
    QStringList _rowTexts;
};

} // namespace velmaro
