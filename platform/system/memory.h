// The door's memory over a call. A node sits at a prompt most of its life, so what it used
// once (a word file read whole, a directory listing) should not stay resident with it.
#pragma once

namespace platform {

// Buffers past a few pages are mapped for themselves and given back to the system when freed,
// and the heap is trimmed whenever its free top passes a few pages. Call once, early in main.
void KeepIdleMemorySmall();
// Hands the pages of freed memory back to the system, and the stack's pages below the
// caller's frame; the door calls it on its main thread as it settles down to wait at a prompt.
void GiveBackFreedMemory();

// The same as one of the machine's services, so the door kit reaches the allocator through
// the machine it runs on. The real one calls GiveBackFreedMemory.
class Memory {
 public:
  virtual ~Memory() = default;
  virtual void GiveBackFreed() = 0;
};

class SystemMemory final : public Memory {
 public:
  void GiveBackFreed() override { GiveBackFreedMemory(); }
};

}  // namespace platform
