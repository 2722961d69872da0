#include "velmaro_core/platform/freed_memory.h"

namespace velmaro {

// The process heap is one for all threads already.
void shareOneHeapAcrossThreads() {}

} // namespace velmaro
