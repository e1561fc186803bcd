// The allocator's settings for a door that idles.
#include "platform/system/memory.h"

#include <malloc.h>

namespace platform {

namespace {
constexpr int kOwnMappingBytes = 16 * 1024;
constexpr int kTrimBytes = 16 * 1024;
}  // namespace

void KeepIdleMemorySmall() {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimBytes);
}

void GiveBackFreedMemory() {
  malloc_trim(0);
}

}  // namespace platform
