#pragma once

#include "velmaro_core/models/int_filter_range.h"
#include "velmaro_core/models/validation_result.h"
#include "velmaro_core/util/json.h"

#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace velmaro {

// The members filter: sent to the local backend as query parameters and
// saved in the preferences as JSON. Two filters are equal when everything but
// their name is; an absent warnings list differs from an empty one.
struct UsersFilter {
    std::optional<QString> name; // of a saved filter
    bool hasEmail = false;
    bool hasPhone = false;
    bool hasFendra = false; // members copied to the training-program service
    bool hasPublicNote = false;
    bool hasPrivateNote = false;
    bool isArchived = false;
    bool isFlagged = false;
    bool isForceBlocked = false;
    std::optional<int> courseId;
    std::optional<int> idleDays; // days without entries
    std::optional<QString> gender;
    IntFilterRange yearsRange;
    std::optional<int> creation;
    std::optional<std::vector<ValidationResponseWarnings>> validationResponseWarnings;

    // A missing or null warnings list reads as an empty one, so a filter read
    // back is never clear.
    static UsersFilter fromJson(const Json &json);
    Json toJson() const;
    // "courseId=...&hasEmail=...", values percent-encoded, absent ones null;
    // the name is not sent.
    QString toQueryParameters() const;

    // Nothing set: no flag, no value, no bound, no warnings list.
    bool isClear() const;

    bool operator==(const UsersFilter &other) const;
    size_t hash() const;

private:
    QStringList _comparedValues() const;
};

} // namespace velmaro

template <> struct std::hash<velmaro::UsersFilter> {
    size_t operator()(const velmaro::UsersFilter &f) const { return f.hash(); }
};
