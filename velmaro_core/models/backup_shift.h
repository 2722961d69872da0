#pragma once

#include "velmaro_core/models/time_of_day.h"
#include "velmaro_core/util/json.h"

#include <QString>
#include <QUuid>

namespace velmaro {

// One weekly time at which the backup service takes a backup.
struct BackupShift {
    // A fresh random UUID when the shift is made without one.
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    int dayOfWeek = 1; // 1 Monday .. 7 Sunday
    TimeOfDay start;

    static BackupShift fromJson(const Json &json);
    Json toJson() const;
    QString toString() const { return json::textForm(toJson()); }

    // Shifts are the same shift when their ids are.
    bool operator==(const BackupShift &other) const { return id == other.id; }
};

} // namespace velmaro
