#pragma once

#include <QString>

namespace velmaro {

class VersionUtils {
public:
    // Whether `candidate` is newer than `current`. Both are dotted numbers
    // (2.7.0), compared part by part as numbers, so 2.8.0 is newer than
    // 2.7.10; a missing part counts as 0. Throws Exception for a text that is
    // not dotted digits.
    static bool hasNewVersion(const QString &current, const QString &candidate);
};

} // namespace velmaro
