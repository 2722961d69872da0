#include "sorvik/slide_digital_clock_fork/clock_model.h"

namespace sorvik {

QString hTOhh_24hTrue(int n) {
    return n > 9 ? QString::number(n) : QStringLiteral("0") + QString::number(n);
}

} // namespace sorvik
