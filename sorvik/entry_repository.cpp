#include "sorvik/entry_repository.h"

#include "velmaro_core/repositories/record_stream.h"

namespace sorvik {

std::unique_ptr<velmaro::ListStream<velmaro::Entry>> EntryRepository::stream() {
    return velmaro::records::openListStream<velmaro::Entry>(
        QStringLiteral("/stream/entries?startDate=null&endDate=null"));
}

} // namespace sorvik
