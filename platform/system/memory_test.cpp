#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace platform {
namespace {

constexpr std::size_t kFrameBytes = 3000;

char Pattern(int depth, std::size_t i) {
  return static_cast<char>('a' + depth + static_cast<int>(i % 7));
}

// A frame's worth of stack below the caller, touched.
__attribute__((noinline)) void TouchBelow(int frames) {
  volatile char frame[kFrameBytes];
  for (std::size_t i = 0; i < kFrameBytes; ++i) frame[i] = Pattern(0, i);
  if (frames > 1) TouchBelow(frames - 1);
  static_cast<void>(frame[0]);
}

// Each frame fills a buffer of its own; the deepest gives the stack back and calls deeper
// again, and every frame, the deepest one's included, still holds its bytes after.
__attribute__((noinline)) bool FramesKeepTheirBytes(int depth) {
  volatile char frame[kFrameBytes];
  for (std::size_t i = 0; i < kFrameBytes; ++i) frame[i] = Pattern(depth, i);
  bool deeper = true;
  if (depth > 0) {
    deeper = FramesKeepTheirBytes(depth - 1);
  } else {
    GiveBackFreedMemory();
    TouchBelow(4);
  }
  for (std::size_t i = 0; i < kFrameBytes; ++i) {
    if (frame[i] != Pattern(depth, i)) return false;
  }
  return deeper;
}

TEST(MemoryTest, GivingTheStackBackKeepsTheFramesInUse) {
  TouchBelow(16);  // pages below the give-back's frame were in use once and go back
  EXPECT_TRUE(FramesKeepTheirBytes(3));
  TouchBelow(16);
  EXPECT_TRUE(FramesKeepTheirBytes(0));
}

}  // namespace
}  // namespace platform
