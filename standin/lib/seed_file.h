#pragma once

#include "velmaro_core/util/json.h"

#include <QString>

namespace standin {

// Reads a stand-in's seed file; throws velmaro::Exception naming the file
// when it is unreadable or not JSON.
velmaro::Json loadSeedFile(const QString &path);

} // namespace standin
