#pragma once

namespace velmaro {

// Every thread takes its memory from the program's one heap. glibc gives a
// thread an arena of its own, and the network thread's arena keeps the pages
// of the answers it read long after they were freed. Only a call before the
// first thread starts counts.
void shareOneHeapAcrossThreads();

} // namespace velmaro
