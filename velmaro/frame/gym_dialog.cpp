#include "velmaro/frame/gym_dialog.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "velmaro/frame/metric_card.h"

#include <QVBoxLayout>

namespace velmaro {

namespace {
enum class Shape { line, wrapping };

QString orMissing(const std::optional<QString> &value) {
    return value && !value->isEmpty() ? *value : QString::fromUtf8(GymDialog::missing);
}

uikit::Text *valueText(const QString &text, Shape shape, int px = 0,
                       std::optional<QFont::Weight> weight = std::nullopt) {
    auto *t = new uikit::Text(text);
    if (px) t->setPixelSize(px);
    if (weight) t->setWeight(*weight);
    if (shape == Shape::line) {
        t->setElided(true);
    } else {
        t->setWordWrap(true);
    }
    t->setSelectable(true);
    return t;
}

MetricCard *card(const QString &caption, QWidget *value) { return new MetricCard(caption, value); }

QWidget *pair(MetricCard *left, MetricCard *right) {
    return uikit::wrap(uikit::row({uikit::Item(left, 1), uikit::Item(right, 1)}, 10));
}

QWidget *openingHours(const std::vector<OpeningDay> &days) {
    auto *box = new QWidget;
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    for (const OpeningDay &day : days) {
        auto *label = new uikit::Text(GymDialog::dayLabel(day.day), uikit::TextStyle::caption);
        auto *hours = new uikit::Text(GymDialog::hoursText(day.hours));
        hours->setPixelSize(11);
        lines->addLayout(uikit::row({uikit::Item(label), uikit::Item::fill(), uikit::Item(hours)}));
    }
    return box;
}
} // namespace

GymDialog::GymDialog(QWidget *context, const std::optional<Gym> &gym)
    : uikit::Dialog(context, QStringLiteral("La mia palestra")) {
    setWidth(520);
    body()->setSpacing(10);
    // Without a profile every field is missing.
    const Gym g = gym.value_or(Gym{});
    auto line = [](const std::optional<QString> &v) {
        return valueText(orMissing(v), Shape::line, 11);
    };
    body()->addWidget(pair(
        card(QStringLiteral("Nome"), valueText(orMissing(g.name), Shape::line, 0, QFont::Medium)),
        card(QStringLiteral("Città"),
             valueText(orMissing(g.city), Shape::line, 0, QFont::Medium))));
    body()->addWidget(
        card(QStringLiteral("Indirizzo"), valueText(orMissing(g.address), Shape::wrapping, 11)));
    body()->addWidget(pair(card(QStringLiteral("Telefono"), line(g.phone)),
                           card(QStringLiteral("Email"), line(g.email))));
    body()->addWidget(pair(card(QStringLiteral("Sito web"), line(g.website)),
                           card(QStringLiteral("Instagram"), line(g.instagram))));
    if (g.description)
        body()->addWidget(
            card(QStringLiteral("Descrizione"), valueText(*g.description, Shape::wrapping, 11)));
    if (g.openingHours)
        body()->addWidget(card(QStringLiteral("Orari"), openingHours(*g.openingHours)));
}

QString GymDialog::dayLabel(const QString &key) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("monday"), QStringLiteral("Lunedì")},
        {QStringLiteral("tuesday"), QStringLiteral("Martedì")},
        {QStringLiteral("wednesday"), QStringLiteral("Mercoledì")},
        {QStringLiteral("thursday"), QStringLiteral("Giovedì")},
        {QStringLiteral("friday"), QStringLiteral("Venerdì")},
        {QStringLiteral("saturday"), QStringLiteral("Sabato")},
        {QStringLiteral("sunday"), QStringLiteral("Domenica")},
    };
    return labels.value(key, key);
}

QString GymDialog::hoursText(const std::optional<OpeningHours> &hours) {
    if (!hours) return QStringLiteral("Chiuso");
    return hours->open + QStringLiteral(" - ") + hours->close;
}

} // namespace velmaro
