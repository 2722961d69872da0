#pragma once

#include "velmaro_core/util/json.h"

#include <QString>

namespace standin {

// Reads a stand-in's seed file; throws velmaro::Exception when it is unreadable.
velmaro::Json loadSeedFile(const QString &path);

} // namespace standin
