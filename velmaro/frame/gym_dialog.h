#pragma once

#include "ui_kit/overlays/dialog.h"
#include "velmaro_core/models/gym.h"

#include <optional>

namespace velmaro {

// "La mia palestra": the gym's profile in metric cards, every missing value
// as "—"; the description and the opening hours only when the profile has
// them. No actions: the close control closes it.
class GymDialog : public uikit::Dialog {
    Q_OBJECT
public:
    GymDialog(QWidget *context, const std::optional<Gym> &gym);

    // "Lunedì" … "Domenica" for "monday" … "sunday"; any other key unchanged.
    static QString dayLabel(const QString &key);
    // "Chiuso", or "open - close".
    static QString hoursText(const std::optional<OpeningHours> &hours);

    static constexpr auto missing = "—";
};

} // namespace velmaro
