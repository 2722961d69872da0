#pragma once

#include "velmaro_core/util/enum_names.h"
#include "velmaro_core/util/errors.h"

#include <QString>

namespace velmaro {

// The value whose name is the text; any other text fails with
// "<kind> sconosciuto: <text>", so a row holding it fails its whole list.
template <typename E> E enumFromNameOrFail(const QString &text, const char *kind) {
    if (auto e = enumFromName<E>(text)) return *e;
    throw Exception(QString::fromLatin1(kind) + QStringLiteral(" sconosciuto: ") + text);
}

} // namespace velmaro
