// The caller's bytes on their way to InputLine. The start-up's ANSI probe asks the caller's
// terminal for its cursor position; a terminal on a slow line may answer (ESC [ row ; column R)
// after the probe has stopped waiting. Once the probe is over without an answer, that answer
// is taken out whole whenever it comes, so it is never typed into a prompt. Everything else
// goes through as it came, in order. Pure: bytes in, bytes out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace doorkit {

class CallerKeys {
 public:
  // The probe went unanswered: its answer may still come.
  void ExpectProbeAnswer() { expecting_ = true; }
  // The probe's last byte read was an ESC: the answer may have begun.
  void ProbeAnswerBegun() {
    expecting_ = true;
    sequence_ = "\x1B";
  }
  bool ExpectingProbeAnswer() const { return expecting_; }

  // One byte from the line.
  void Feed(std::uint8_t byte);
  // The next byte for InputLine, if one is ready.
  bool Ready() const { return !out_.empty(); }
  std::uint8_t Take();

 private:
  void Release(std::uint8_t last);

  bool expecting_ = false;
  std::string sequence_;  // ESC, "[", then digits and ";" of an answer being read
  std::deque<std::uint8_t> out_;
};

}  // namespace doorkit
