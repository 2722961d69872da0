#pragma once

#include "velmaro_core/models/comunication.h"

#include <QList>
#include <QWidget>

namespace velmaro {

class MetricCard;

// The figures of the campaigns listed: how many, how many active, scheduled
// and completed, and the recipients reached.
class ComunicationStatsRow : public QWidget {
    Q_OBJECT
public:
    explicit ComunicationStatsRow(const QList<Comunication> &campaigns, QWidget *parent = nullptr);

    struct Figures {
        int total = 0, active = 0, scheduled = 0, completed = 0, reached = 0;
        bool operator==(const Figures &) const = default;
    };
    static Figures figures(const QList<Comunication> &campaigns);

    const QList<MetricCard *> &cards() const { return _cards; }
    // The numbers as the cards show them, in order.
    QStringList values() const;

private:
    QList<MetricCard *> _cards;
};

} // namespace velmaro
