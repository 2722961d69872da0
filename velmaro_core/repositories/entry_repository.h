#pragma once

#include "velmaro_core/models/entry.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// The log of entries at the gate, as the local backend keeps it.
class EntryRepository {
public:
    struct ListArgs {
        std::optional<DateTime> startDate;
        std::optional<DateTime> endDate;
        std::optional<int> userId;
    };
    // GET /entries?startDate=..&endDate=..&userId=..&limit=null
    static QCoro::Task<QList<Entry>> list(ListArgs args = {});
};

} // namespace velmaro
