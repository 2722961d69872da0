#include "velmaro/campaigns/comunication_stats_row.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/campaigns/comunication_style.h"
#include "velmaro/frame/metric_card.h"

#include <QHBoxLayout>

#include <functional>
#include <optional>

namespace velmaro {

namespace {

// A figure that keeps its colour readable on the card across theme changes.
class Figure : public uikit::Text {
public:
    Figure(int value, std::function<std::optional<QColor>()> color)
        : uikit::Text(QString::number(value), uikit::TextStyle::figure),
          _colorOf(std::move(color)) {
        _apply();
        connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, [this] { _apply(); });
    }

private:
    void _apply() {
        if (const auto c = _colorOf())
            setColor(ComunicationStyle::readableOn(*c, uikit::themeColors().card, 3.0));
    }
    std::function<std::optional<QColor>()> _colorOf;
};

} // namespace

ComunicationStatsRow::Figures ComunicationStatsRow::figures(const QList<Comunication> &campaigns) {
    Figures f;
    f.total = int(campaigns.size());
    for (const auto &c : campaigns) {
        f.active += c.status == ComunicationStatus::active;
        f.scheduled += c.status == ComunicationStatus::scheduled;
        f.completed += c.status == ComunicationStatus::completed;
        f.reached += c.success.value_or(0);
    }
    return f;
}

ComunicationStatsRow::ComunicationStatsRow(const QList<Comunication> &campaigns, QWidget *parent)
    : QWidget(parent) {
    const Figures f = figures(campaigns);
    using Color = std::function<std::optional<QColor>()>;
    const Color plain = [] { return std::nullopt; };
    const struct {
        const char *caption;
        int value;
        Color color;
    } cards[] = {
        {"Campagne totali", f.total, plain},
        {"Attive", f.active, [] { return ComunicationStyle::green(); }},
        {"Programmate", f.scheduled, [] { return ComunicationStyle::orange(); }},
        {"Completate", f.completed, [] { return uikit::themeColors().mutedForeground; }},
        {"Destinatari raggiunti", f.reached, [] { return uikit::themeColors().primary; }},
    };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const auto &c : cards) {
        auto *card = new MetricCard(QString::fromUtf8(c.caption), new Figure(c.value, c.color));
        _cards << card;
        row->addWidget(card, 1);
    }
}

QStringList ComunicationStatsRow::values() const {
    QStringList out;
    for (auto *card : _cards)
        out << static_cast<uikit::Text *>(card->value())->text();
    return out;
}

} // namespace velmaro
