// A first-in, first-out run of bytes: the caller's keys on their way in. A key or a short
// sequence, the usual content, is held inside the queue itself; only a longer burst (a pasted
// line) takes room on the heap, and that room goes back as soon as the queue is empty again.
// (A std::deque takes a map and a 512-byte block on the heap the moment it is built, and keeps
// them for good.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ByteQueue {
 public:
  bool empty() const { return head_ == bytes_.size(); }
  std::size_t size() const { return bytes_.size() - head_; }
  std::uint8_t front() const { return static_cast<std::uint8_t>(bytes_[head_]); }
  void push_back(std::uint8_t byte) { bytes_.push_back(static_cast<char>(byte)); }
  // Takes the first byte off; the rest moves down only once most of the room is taken bytes.
  void pop_front() {
    ++head_;
    if (head_ == bytes_.size()) {
      clear();
    } else if (head_ >= kMoveFrom && head_ * 2 >= bytes_.size()) {
      bytes_.erase(0, head_);
      head_ = 0;
    }
  }
  void clear() {
    if (bytes_.capacity() > std::string().capacity()) {
      std::string().swap(bytes_);
    } else {
      bytes_.clear();
    }
    head_ = 0;
  }

 private:
  static constexpr std::size_t kMoveFrom = 64;
  std::string bytes_;
  std::size_t head_ = 0;  // bytes_[0, head_) are taken
};

}  // namespace platform
