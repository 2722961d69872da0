#pragma once

#include "velmaro_core/util/json.h"

#include <QList>
#include <QString>

namespace velmaro {

// The export of a member's tab: a folder asked for, the rows written there as
// "<name>.csv", and the toast that tells how it went ("Errore durante
// l'esportazione" for any failure, a cancelled folder dialog included).
void exportRows(const QList<Json> &rows, const QString &name);

} // namespace velmaro
