#pragma once

#include "velmaro_core/util/json.h"

namespace velmaro {

// The record after a write of `sent` came back as `stored` while the desk went
// on editing `current`: a field changed since the write was sent keeps the
// desk's value, every other field takes the stored one. Works on any record
// with toJson and fromJson (absent and null are one state).
template <class Record>
Record mergeAfterWrite(const Record &sent, const Record &stored, const Record &current) {
    const Json s = sent.toJson(), r = stored.toJson(), c = current.toJson();
    const auto at = [](const Json &j, const std::string &key) -> const Json * {
        const auto it = j.find(key);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    };
    Json out = Json::object();
    const auto take = [&](const std::string &key) {
        if (out.contains(key)) return;
        const Json *sv = at(s, key), *cv = at(c, key);
        const bool edited = sv && cv ? *sv != *cv : sv != cv;
        if (const Json *v = edited ? cv : at(r, key)) out[key] = *v;
    };
    for (const Json *j : {&r, &c, &s})
        for (auto it = j->begin(); it != j->end(); ++it)
            take(it.key());
    return Record::fromJson(out);
}

} // namespace velmaro
