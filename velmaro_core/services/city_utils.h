#pragma once

#include "velmaro_core/models/city.h"

#include <QString>

#include <vector>

namespace velmaro {

// The Italian municipalities of the embedded list. The document is decoded
// and indexed once, by prepare() or at the first call; every lookup answers
// in the document's order.
class CityUtils {
public:
    // Starts decoding and indexing the document on a worker thread, so that
    // the first search does not wait for it on the UI thread (the member
    // sheet calls it when it opens: the index holds some megabytes a program
    // that never opens one does not need). A lookup made before it is done
    // waits for that one build.
    static void prepare();

    // Every municipality.
    static const std::vector<City> &cities();
    // The municipalities whose cadastral code equals `code` exactly.
    static std::vector<City> getByCode(const QString &code);
    // The municipalities whose name, in lower case and without blanks at its
    // ends, contains `text` in lower case and without blanks at its ends.
    static std::vector<City> getByName(const QString &text);

    // The embedded document decoded afresh, without the index: the yardstick
    // the lookups are checked and measured against.
    static std::vector<City> decodeDocument();
};

} // namespace velmaro
