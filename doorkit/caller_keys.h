// The caller's bytes on their way to InputLine. Today's terminals send Backspace as DEL (127)
// and cursor and function keys as escape sequences; typed into a prompt, DEL would be a
// character and an arrow key the letters "[" and "A", a wasted guess. So DEL becomes
// Backspace (8), and every escape sequence of the caller is taken out whole: CSI (ESC [ ...
// final, the Linux console's ESC [ [ A too) and SS3 (ESC O final). An ESC that no "[" or "O"
// follows within kLoneEscMs, or that is followed by a byte that cannot go on with it, is a
// lone ESC and is dropped too (the byte after it counts as typed). The start-up's ANSI probe
// asks the caller's terminal for its cursor position; its answer (ESC [ row ; column R) is a
// CSI like any other, so one that comes after the probe stopped waiting never reaches a
// prompt either. Pure: bytes in with the moment they were read, bytes out.
#pragma once

#include <cstdint>

#include "platform/system/byte_queue.h"

namespace doorkit {

class CallerKeys {
 public:
  // How long an ESC waits for the rest of its sequence.
  static constexpr std::int64_t kLoneEscMs = 500;

  // The probe went unanswered: its answer may still come.
  void ExpectProbeAnswer() { expecting_ = true; }
  // The probe's last byte read was an ESC: the answer has begun, and its rest may come at
  // any time after.
  void ProbeAnswerBegun() {
    expecting_ = true;
    state_ = State::kEscape;
    timed_ = false;
  }
  bool ExpectingProbeAnswer() const { return expecting_; }

  // One byte from the line, read at `nowMs` on a monotonic clock.
  void Feed(std::uint8_t byte, std::int64_t nowMs);
  // The next byte for InputLine, if one is ready.
  bool Ready() const { return !out_.empty(); }
  std::uint8_t Take();

 private:
  enum class State : std::uint8_t { kText, kEscape, kCsi, kCsiLinux, kSs3 };

  State state_ = State::kText;
  bool timed_ = true;       // the sequence under way gives up after kLoneEscMs
  std::int64_t escAt_ = 0;  // when its ESC came
  bool csiStart_ = false;   // nothing has followed ESC [ yet
  bool expecting_ = false;
  platform::ByteQueue out_;
};

}  // namespace doorkit
