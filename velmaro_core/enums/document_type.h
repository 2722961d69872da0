#pragma once

#include "velmaro_core/util/enum_names.h"

namespace velmaro {

// The kind of a member file, sent by name when the file is uploaded.
VELMARO_ENUM(DocumentType, image, medicalDocument, affiliationDocument, subscriptionDocument)

} // namespace velmaro
