#pragma once

#include "velmaro_core/local/local_stream.h"
#include "velmaro_core/models/entry.h"

#include <memory>

namespace sorvik {

// The entries the gate lets through (or refuses), live from the local backend.
class EntryRepository {
public:
    // wss://host:port/stream/entries?startDate=null&endDate=null at the address
    // ApiService holds now; each message is a list of entries.
    static std::unique_ptr<velmaro::ListStream<velmaro::Entry>> stream();
};

} // namespace sorvik
