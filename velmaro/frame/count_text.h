#pragma once

#include <QString>

namespace velmaro {

// A count with the words that follow it, in the singular for one:
// "1 utente trovato", "0 utenti trovati", "3 utenti trovati".
inline QString countText(qsizetype count, const QString &one, const QString &many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace velmaro
