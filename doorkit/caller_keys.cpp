// The caller's bytes with DEL as Backspace and escape sequences taken out.
#include "doorkit/caller_keys.h"

namespace doorkit {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kDel = 127;
constexpr std::uint8_t kBackspace = 8;

bool IsFinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
// Parameter (0-9 ; < = > ?) and intermediate (blank to /) bytes of a CSI.
bool IsCsiMiddle(std::uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

}  // namespace

void CallerKeys::Feed(std::uint8_t byte, std::int64_t nowMs) {
  if (state_ != State::kText && timed_ && nowMs - escAt_ > kLoneEscMs) {
    state_ = State::kText;  // a lone ESC, or a sequence cut short: gone
  }
  switch (state_) {
    case State::kText:
      break;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        csiStart_ = true;
        return;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        return;
      }
      state_ = State::kText;  // a lone ESC: dropped, and this byte is what it is
      break;
    case State::kCsi:
      if (csiStart_ && byte == '[') {
        state_ = State::kCsiLinux;  // the Linux console's F1-F5: ESC [ [ A to E
        return;
      }
      csiStart_ = false;
      if (IsCsiMiddle(byte)) return;
      state_ = State::kText;
      if (IsFinal(byte)) {
        if (byte == 'R') expecting_ = false;  // a cursor report: the probe's answer is in
        return;
      }
      break;  // no byte of a sequence: the sequence is dropped, this byte is typed
    case State::kCsiLinux:
    case State::kSs3:
      if (state_ == State::kSs3 && byte >= '0' && byte <= '9') return;  // old modifier forms
      state_ = State::kText;
      if (IsFinal(byte)) return;
      break;
  }
  // Text.
  if (byte == kEsc) {
    state_ = State::kEscape;
    timed_ = true;
    escAt_ = nowMs;
    return;
  }
  out_.push_back(byte == kDel ? kBackspace : byte);
}

std::uint8_t CallerKeys::Take() {
  const std::uint8_t byte = out_.front();
  out_.pop_front();
  return byte;
}

}  // namespace doorkit
