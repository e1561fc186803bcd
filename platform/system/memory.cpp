// The allocator's settings for a door that idles.
#include "platform/system/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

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

namespace {
// Start-up and the screens before a prompt run deeper than a wait does, and a page of the
// stack, once touched, stays with the process. Below the stack pointer nothing is live: the
// whole pages from a little below this frame (room for the system call's own return) down go
// back, zero pages the next time a call reaches them. Only pages the kernel mapped for the
// stack from the start are given back: it maps at least 128 kB below the program's arguments
// when the stack limit allows that. So on the main thread only: another thread's stack is a
// mapping of its own, with less room below.
__attribute__((noinline)) void GiveBackStackBelow() {
  constexpr std::uintptr_t kGivenBackBytes = 32 * 1024;
  constexpr std::uintptr_t kCallRoomBytes = 512;
  constexpr rlim_t kLeastLimit = 256 * 1024;
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur < kLeastLimit) return;
  const auto page = static_cast<std::uintptr_t>(::getpagesize());
  volatile char here = 0;
  const std::uintptr_t keptFrom =
      (reinterpret_cast<std::uintptr_t>(&here) - kCallRoomBytes) & ~(page - 1);
  void* const from =
      reinterpret_cast<void*>(keptFrom - kGivenBackBytes);  // NOLINT(performance-no-int-to-ptr)
  ::madvise(from, kGivenBackBytes, MADV_DONTNEED);
}
}  // namespace

void GiveBackFreedMemory() {
  malloc_trim(0);
  GiveBackStackBelow();
}

}  // namespace platform
