#include "velmaro/shared/page_openings.h"

namespace velmaro {

PageOpenings &pageOpenings() {
    // Built at first use: the shell fills it while the library loads.
    static PageOpenings openings;
    return openings;
}

} // namespace velmaro
