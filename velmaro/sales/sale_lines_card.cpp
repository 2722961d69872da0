#include "velmaro/sales/sale_lines_card.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/money_format.h"
#include "velmaro_core/services/plan_line.h"

#include <QHash>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmaro {

namespace {

QList<SoldLines::Group> groupsOf(const QList<Product> &products) {
    QList<SoldLines::Group> out;
    for (const NameGroup &g : groupByName(products))
        out.append({g.name, toCents(products.at(g.last).price), g.count});
    return out;
}

QString euros(qint64 cents) { return QStringLiteral("€") + formatAmount(cents); }

} // namespace

QList<NameGroup> groupByName(const QList<Product> &products) {
    QList<NameGroup> out;
    QHash<QString, int> at;
    for (int i = 0; i < products.size(); ++i) {
        const QString &name = products.at(i).name;
        auto it = at.find(name);
        if (it == at.end()) {
            at.insert(name, int(out.size()));
            out.append({name, i, i, 1});
        } else {
            NameGroup &g = out[*it];
            g.last = i;
            ++g.count;
        }
    }
    return out;
}

qint64 SoldLines::totalCents() const {
    qint64 cents = plan ? plan->priceCents : 0;
    for (const Group &g : groups)
        cents += g.amountCents();
    return cents;
}

SoldLines SoldLines::ofSale(const QList<Product> &products, const std::optional<Plan> &plan) {
    if (!plan) return SoldLines{std::nullopt, groupsOf(products)};
    // The checkout names the plan's line "Abbonamento" when the plan has no
    // name: matching that line, not the plan's own empty name, keeps it from
    // being counted a second time as a product.
    const QString lineName = planLine(*plan).name;
    QList<Product> rest = products;
    qint64 price = toCents(plan->price);
    for (int i = 0; i < rest.size(); ++i)
        if (rest.at(i).name == lineName) {
            price = toCents(rest.at(i).price);
            rest.removeAt(i);
            break;
        }
    return SoldLines{PlanRow{plan->name, price}, groupsOf(rest)};
}

SoldLines SoldLines::ofDraft(const QList<Product> &products, const std::optional<Plan> &plan) {
    std::optional<PlanRow> row;
    if (plan) row = PlanRow{plan->name, toCents(plan->price)};
    return SoldLines{row, groupsOf(products)};
}

SaleLinesCard::SaleLinesCard(QWidget *parent)
    : uikit::Card(QStringLiteral("Dettagli vendita"),
                  QStringLiteral("Lista dei prodotti e piani acquistati"), parent) {
    setLines({}, false);
}

void SaleLinesCard::setLines(const SoldLines &lines, bool planLoading) {
    _lines = lines;
    _loading = planLoading;
    _rowTexts.clear();
    delete _content;
    _content = new QWidget;
    auto *col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    const auto addRow = [&](const QString &icon, const QString &name, const QString &under,
                            const QString &amount) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new uikit::Icon(icon, 20, uikit::Role::mutedForeground), 0,
                       Qt::AlignVCenter);
        auto *title = new uikit::Text(name, uikit::TextStyle::body);
        title->setWeight(QFont::Medium);
        title->setElided(true);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *sub = new uikit::Text(under, uikit::TextStyle::small, uikit::Role::mutedForeground);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(title);
        text->addWidget(sub);
        row->addLayout(text, 1);
        auto *right = new uikit::Text(amount, uikit::TextStyle::body);
        right->setWeight(QFont::Bold);
        row->addWidget(right, 0, Qt::AlignVCenter);
        col->addLayout(row);
        _rowTexts << QStringList{name, under, amount}.join(QStringLiteral(" | "));
    };

    if (planLoading) col->addWidget(new AppProgressIndicator, 0, Qt::AlignHCenter);
    if (lines.plan) {
        const QString name = lines.plan->name.isEmpty() ? _emptyPlanName : lines.plan->name;
        addRow(QStringLiteral("ticket"), name, euros(lines.plan->priceCents),
               euros(lines.plan->priceCents));
        col->addWidget(new uikit::Separator);
    }
    for (const SoldLines::Group &g : lines.groups)
        addRow(QStringLiteral("package"), g.name,
               euros(g.priceCents) + QStringLiteral(" × ") + QString::number(g.count),
               euros(g.amountCents()));
    if (!lines.groups.isEmpty()) col->addWidget(new uikit::Separator);

    auto *total = new QHBoxLayout;
    auto *label = new uikit::Text(QStringLiteral("Totale"), uikit::TextStyle::large);
    label->setWeight(QFont::DemiBold);
    auto *amount =
        new uikit::Text(euros(lines.totalCents()), uikit::TextStyle::large, uikit::Role::primary);
    amount->setWeight(QFont::Bold);
    total->addWidget(label);
    total->addStretch(1);
    total->addWidget(amount);
    col->addLayout(total);
    _rowTexts << QStringLiteral("Totale | ") + euros(lines.totalCents());
    body()->addWidget(_content);
}

QStringList SaleLinesCard::rowTexts() const { return _rowTexts; }

} // namespace velmaro
