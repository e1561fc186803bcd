// The allocator's settings for a door that idles.
#include "platform/system/memory.h"

#include <malloc.h>

namespace platform {

namespace {
constexpr int kOwnMappingBytes = 16 * 1024;
constexpr int kTrimBytes = 16 * 1024;
constexpr int kTopPadBytes = 128 * 1024;  // the allocator's own default

// Run before the C++ runtime starts up (the lowest priority number a program may use). The
// runtime takes its emergency pool for exceptions (some 72 kB, which a door never touches
// past its first page) with its first block; where that block lands in the heap, every block
// of the door comes after it and a node keeps one more page of heap. With no padding the
// heap holds only the allocator's own first block when the pool is asked for, so the pool
// cannot come from the heap and is mapped apart.
__attribute__((constructor(101))) void MapTheRuntimesPoolApart() {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  mallopt(M_TOP_PAD, 0);
}
}  // namespace

void KeepIdleMemorySmall() {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimBytes);
  mallopt(M_TOP_PAD, kTopPadBytes);
}

void GiveBackFreedMemory() {
  malloc_trim(0);
}

}  // namespace platform
