#pragma once

#include <QString>

namespace velmaro {

// Where a batch of the sending program stands.
enum class QuorraApiStatus { booting, sending, finished };

// The state that a status text of the sending program tells. The words are
// compared as written: anything without them means the batch has ended.
inline QuorraApiStatus quorraApiStatusOf(const QString &text) {
    if (text.contains(QLatin1String("booting"))) return QuorraApiStatus::booting;
    if (text.contains(QLatin1String("sending"))) return QuorraApiStatus::sending;
    return QuorraApiStatus::finished;
}

} // namespace velmaro
