#pragma once

#include <QString>

namespace velmaro {

// An address as people write one: a local part of letters, digits and the
// usual signs (dots not at its ends nor doubled), "@", and a domain of at
// least two labels of letters, digits and inner hyphens, the last one of two
// letters or more. No blanks, no quotes, no comments.
bool isValidEmailAddress(const QString &text);

} // namespace velmaro
