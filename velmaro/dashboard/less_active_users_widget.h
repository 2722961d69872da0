#pragma once

#include "velmaro/dashboard/counter_card.h"

#include <QCoro/QCoroTask>

namespace velmaro {

// "Utenti poco attivi": how many members have had no entry for 30 days, as
// the local backend counts them; "-" when it cannot be asked.
class LessActiveUsersWidget : public CounterCard {
    Q_OBJECT
public:
    explicit LessActiveUsersWidget(QWidget *parent = nullptr);

    static constexpr int idleDays = 30;

signals:
    void loaded();

private:
    QCoro::Task<void> _load();
};

} // namespace velmaro
