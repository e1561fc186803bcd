// The console ANSI driver ("CONS:"): an ANSI.SYS-style interpreter that draws the bytes the
// door writes to the console device into the text screen. CSI H/f A B C D s u J K m, CR, LF,
// BS, BEL and TAB; wraps at column 80 and scrolls within the screen's text window. Sequences
// split across writes are carried over; malformed input is bounded and never grows memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/video/text_screen.h"

namespace platform {

class AnsiDriver {
 public:
  explicit AnsiDriver(TextScreen& screen);
  void Write(std::string_view bytes);

  // (Members are the implementer's; see ansi_driver.cpp.)
 private:
  struct State;
  TextScreen& screen_;
  int state_ = 0;
  static constexpr int kMaxParams = 16;
  int params_[kMaxParams] = {};
  int paramCount_ = 0;
  bool paramStarted_ = false;
  int savedRow_ = 1;
  int savedCol_ = 1;
};

}  // namespace platform
