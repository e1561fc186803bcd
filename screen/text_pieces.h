// The pieces a colour-coded text is shown in (show_text.cpp builds them): runs of the text's
// own bytes and the colours between them. Display keeps room for them from one text to the
// next, as it does for the text's bytes.
#pragma once

#include <array>
#include <cstddef>

namespace screen {

// One colour sequence, ESC[intensity;3f;4bm, as its three parameters.
using ColourParams = std::array<int, 3>;

// The colour sequence that starts a run of text, with blinking worked in the way ANSI.SYS
// callers have always been sent it: for a dark foreground the reset digit becomes 5
// (ESC[5;3x;4ym); for a bright one the sequence is sent twice and the second copy's digit
// becomes 5, so the bold of the first copy stays.
struct RunColour {
  int count = 1;
  std::array<ColourParams, 2> sequences{};
};

// One piece of a text's coloured form: a run of the text's own bytes, or the colour that
// the next run is drawn in (ESC[0m first where one colour gives way to another).
struct TextPiece {
  bool isText = false;
  std::size_t from = 0;  // a run: the text's bytes from..to
  std::size_t to = 0;
  bool reset = false;
  RunColour colour;

  static TextPiece Run(std::size_t from, std::size_t to) { return {true, from, to, false, {}}; }
  static TextPiece Colour(const RunColour& colour, bool reset) {
    return {false, 0, 0, reset, colour};
  }
};

}  // namespace screen
