#pragma once

#include <QString>

namespace sorvik {

// The monitor's one toast: a red one, as the desk program shows its errors.
class UiUtils {
public:
    static constexpr auto destructiveTitle = "Ops! Qualcosa è andato storto ";
    static void showDestructiveToast(const QString &text);
    // The same, on screen until the program ends.
    static void showLastingDestructiveToast(const QString &text);
};

} // namespace sorvik
