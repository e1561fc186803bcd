// The console ANSI driver ("CONS:"): an ANSI.SYS-style interpreter that draws the bytes the
// door writes to the console device into the text screen. CSI H/f A B C D s u J K m, CR, LF,
// BS, BEL and TAB; wraps at column 80 and scrolls within the screen's text window. Sequences
// split across writes are carried over; malformed input is bounded and never grows memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "platform/video/text_screen.h"

namespace platform {

class AnsiDriver {
 public:
  explicit AnsiDriver(TextScreen& screen);
  // Interprets bytes at the screen's cursor; a sequence cut off at the end waits for the
  // next call.
  void Write(std::string_view bytes);

  // The attribute text is drawn in. Like ANSI.SYS the driver keeps its own colour from one
  // write to the next; it starts as light grey on black.
  std::uint8_t Attribute() const {
    int fg = pen_.fg;
    int bg = pen_.bg;
    if (pen_.reverse) std::swap(fg, bg);
    bool bright = pen_.bold;
    if (pen_.concealed) {
      fg = bg;
      bright = false;
    }
    return static_cast<std::uint8_t>(fg | (bright ? 0x08 : 0) | (bg << 4) |
                                     (pen_.blink ? 0x80 : 0));
  }

  // Between sequences: the next byte written is text or a control, not part of a sequence.
  // The parameter table of the last sequence is dead here (the next sequence starts a new
  // one), so the calls below leave the driver as Write would have left it.
  bool Idle() const { return parse_ == Parse::kGround; }
  // Whether Write draws every one of `bytes` as it is while Idle: none is ESC or a control.
  static bool AllGlyphs(std::string_view bytes);
  // Copies `bytes` to `to` (room for them, no more is written) and says what AllGlyphs
  // says of them, the two in one pass for a writer that copies its text anyway.
  static bool CopyGlyphs(std::string_view bytes, char* to);
  // While Idle, does what Write does with "ESC[" p1 ";" p2 ... "m": each parameter in turn,
  // read as Write reads one (saturated at kMaxParamValue, those past kMaxParams dropped); no
  // parameter at all is ESC[0m. For a writer that knows its sequences and skips the bytes.
  void SelectGraphics(std::span<const int> params) {
    if (params.empty()) pen_.Apply(0);
    const std::size_t count = std::min(params.size(), static_cast<std::size_t>(kMaxParams));
    for (std::size_t i = 0; i < count; ++i) pen_.Apply(Saturated(params[i]));
  }
  // The same for a sequence of a known number of parameters, taken one after another.
  template <std::size_t N>
  void SelectGraphics(const std::array<int, N>& params) {
    static_assert(N >= 1 && N <= kMaxParams);
    if constexpr (N == 3) {
      // A colour as the door sends one: a reset, bold or blink, then a foreground and a
      // background, taken without the general case's switch.
      const auto foreground = static_cast<unsigned>(params[1]) - 30U;
      const auto background = static_cast<unsigned>(params[2]) - 40U;
      if (foreground < 8 && background < 8 && pen_.ApplyFirstOfColour(params[0])) {
        pen_.fg = kAnsiToPc[foreground];
        pen_.bg = kAnsiToPc[background];
        return;
      }
    }
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (pen_.Apply(Saturated(params[I])), ...);
    }
    (std::make_index_sequence<N>{});
  }
  // While Idle, draws `glyphs` (AllGlyphs) as Write draws them: at the cursor in the driver's
  // colour, wrapping as soon as column 80 is written and scrolling the window.
  void DrawGlyphs(std::string_view glyphs) {
    const int col = screen_.CursorCol();
    if (glyphs.size() < static_cast<std::size_t>(TextScreen::kCols - col + 1)) {
      // Most runs end before column 80: drawn, and the cursor moved past them, in one step.
      const int row = screen_.CursorRow();
      screen_.PutRunOnRow(row, col, glyphs, Attribute());
      screen_.SetCursor(row, col + static_cast<int>(glyphs.size()));
      return;
    }
    PrintRun(glyphs);
  }
  // While Idle, does what Write does with "\r\n": the cursor to column 1, then a line feed
  // in the driver's colour (scrolling the window at its bottom row).
  void NewLine();

  // Takes over another driver's state (its colour, its saved cursor, a sequence it is in the
  // middle of), so that this one goes on drawing as that one would.
  void CopyStateFrom(const AnsiDriver& other);

  // One sequence keeps this many parameters (later ones are dropped) and each saturates at
  // kMaxParamValue, so no input can make the state grow.
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxParamValue = 9999;

 private:
  struct Handlers;  // one function per CSI final byte, in ansi_driver.cpp
  friend struct Handlers;

  enum class Parse : std::uint8_t { kGround, kEscape, kCsi, kCsiIgnore };

  // ANSI colour order (black red green yellow blue magenta cyan white) to PC colours.
  static constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

  struct Pen {
    std::uint8_t fg = 7;  // PC colour numbers 0-7
    std::uint8_t bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool concealed = false;

    // Apply(n) for the first parameter of a colour, 0, 1 or 5; false (nothing done) for
    // any other.
    bool ApplyFirstOfColour(int n) {
      if (n == 0) {
        *this = Pen{};
      } else if (n == 1) {
        bold = true;
      } else if (n == 5) {
        blink = true;
      } else {
        return false;
      }
      return true;
    }

    // What SGR parameter n does; ANSI.SYS passes over any it does not know.
    void Apply(int n) {
      switch (n) {
        case 0:
          *this = Pen{};
          break;
        case 1:
          bold = true;
          break;
        case 5:
          blink = true;
          break;
        case 7:
          reverse = true;
          break;
        case 8:
          concealed = true;
          break;
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
          fg = kAnsiToPc[n - 30];
          break;
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
          bg = kAnsiToPc[n - 40];
          break;
        default:
          break;
      }
    }
  };

  // A parameter as Write reads it: below 0 as 0; Apply passes over every value past 47, so
  // one past kMaxParamValue does what kMaxParamValue does.
  static int Saturated(int n) { return n < 0 ? 0 : n; }

  void Ground(std::uint8_t b);
  void Control(std::uint8_t b);
  void Print(std::uint8_t b);
  // A run of bytes that are all drawn as glyphs, written a row's piece at a time.
  void PrintRun(std::string_view glyphs);
  void StartCsi();
  void CsiByte(std::uint8_t b);
  // Takes a parameter digit or separator of a sequence; false for any other byte.
  bool ParamByte(std::uint8_t b);
  void Dispatch(std::uint8_t final);
  // Parameter i, or `fallback` when it is absent or 0 (as ANSI.SYS reads both).
  int Param(int i, int fallback) const;
  int ParamCount() const;

  TextScreen& screen_;
  Parse parse_ = Parse::kGround;
  int params_[kMaxParams] = {};
  int paramIndex_ = 0;  // the parameter digits go to; kMaxParams once the table is full
  bool paramSeen_ = false;
  Pen pen_;
  int savedRow_ = 1;
  int savedCol_ = 1;
};

}  // namespace platform
