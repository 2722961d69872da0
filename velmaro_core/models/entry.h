#pragma once

#include "velmaro_core/enums/entry_rejection_reason.h"
#include "velmaro_core/enums/entry_response.h"
#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/json.h"

#include <optional>
#include <vector>

namespace velmaro {

// One passage at the gate, produced by the local backend's access control.
struct Entry {
    std::optional<int> id;
    int userId = 0;
    int subscriptionId = 0;
    DateTime date;
    EntryResponse response = EntryResponse::valid;
    std::optional<std::vector<EntryRejectionReason>> notEntryReasons;

    static Entry fromJson(const Json &json);
    static Entry fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const { return json::textForm(toJson()); }
};

} // namespace velmaro
