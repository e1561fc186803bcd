// The caller's bytes with a late answer to the ANSI probe taken out.
#include "doorkit/caller_keys.h"

namespace doorkit {

namespace {

constexpr std::uint8_t kEsc = 27;
// ESC [ and two numbers of up to five digits with their ";": anything longer is no answer.
constexpr std::size_t kLongestAnswer = 14;

}  // namespace

void CallerKeys::Release(std::uint8_t last) {
  out_.insert(out_.end(), sequence_.begin(), sequence_.end());
  out_.push_back(last);
  sequence_.clear();
}

void CallerKeys::Feed(std::uint8_t byte) {
  if (!expecting_) {
    out_.push_back(byte);
    return;
  }
  if (sequence_.empty()) {
    if (byte == kEsc) {
      sequence_.push_back(static_cast<char>(byte));
    } else {
      out_.push_back(byte);
    }
    return;
  }
  if (sequence_.size() == 1) {
    if (byte == '[') {
      sequence_.push_back('[');
    } else {
      Release(byte);
    }
    return;
  }
  if (byte == 'R' && sequence_.size() > 2) {
    sequence_.clear();  // the answer, whole: dropped, and no other is awaited
    expecting_ = false;
    return;
  }
  if (((byte >= '0' && byte <= '9') || byte == ';') && sequence_.size() < kLongestAnswer) {
    sequence_.push_back(static_cast<char>(byte));
    return;
  }
  Release(byte);
}

std::uint8_t CallerKeys::Take() {
  const std::uint8_t byte = out_.front();
  out_.pop_front();
  return byte;
}

}  // namespace doorkit
