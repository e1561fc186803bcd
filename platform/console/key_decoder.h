// Turns the bytes a terminal sends for its keyboard into PC keys, as the BIOS keyboard read
// hands them to a DOS program: one byte for an ordinary key, or byte 0 and the scan code for
// an extended key (F1-F10, the cursor block, Shift-Tab, Alt+letter). Knows the xterm, VT220, rxvt
// and Linux console sequences; an unknown sequence is dropped whole. A sequence still open when the
// bytes stop (a lone Esc) is decided once 50 ms pass without more. Pure: bytes and the time in
// milliseconds go in, keys come out; memory stays bounded whatever arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class KeyDecoder {
 public:
  // How long a half-received sequence may wait for its next byte.
  static constexpr std::int64_t kSequenceTimeoutMs = 50;
  // Keys held when nobody reads them; further keys are lost, as when the PC's type-ahead
  // buffer is full.
  static constexpr std::size_t kMaxQueuedKeys = 256;

  // Bytes received at `nowMs`. A sequence left open by earlier bytes whose time ran out
  // before `nowMs` is decided first.
  void Feed(std::string_view bytes, std::int64_t nowMs);
  // The next key, deciding an open sequence whose time ran out by `nowMs`.
  std::optional<std::string> Next(std::int64_t nowMs);
  // When the open sequence must be decided (the time to call Next), if one is open.
  std::optional<std::int64_t> Deadline() const;
  // Keys decoded and not yet taken.
  bool HasKeys() const { return !keys_.empty(); }

 private:
  enum class State { kGround, kEsc, kCsi, kLinux, kSs3, kUtf8 };

  void Step(unsigned char byte);
  void Ground(unsigned char byte);
  void Escape(unsigned char byte);
  void Sequence(unsigned char byte);
  void Utf8(unsigned char byte);
  void Finish(unsigned char final);
  void TimeOut();
  void Emit(std::string key);
  void EmitExtended(std::uint8_t scan);
  void EmitRawBytes();
  void Reset();

  State state_ = State::kGround;
  // The open sequence after its Esc ("[1;5", "O", "[[") or the UTF-8 bytes so far.
  std::string pending_;
  bool overflow_ = false;  // the open sequence outgrew pending_ and is being skipped
  std::size_t utf8Length_ = 0;
  bool afterCr_ = false;
  std::int64_t deadline_ = 0;
  std::deque<std::string> keys_;
};

}  // namespace platform
