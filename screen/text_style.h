// The screen layer's colour vocabulary: the sixteen PC text colours by name, the packed PC
// attribute byte, and TextStyle, the colours, place and flags of one piece of text, built from
// a colour with small named modifiers: Text(kYellow, kBlue).At(3, 54).Coded().
#pragma once

#include <cstdint>

namespace screen {

// PC text colours: foregrounds 0 to 15, backgrounds 0 to 7.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
// Added to a foreground, makes it blink (as BASIC's COLOR does).
inline constexpr int kBlinking = 16;

// A cell's colours as video memory holds them: the foreground in bits 0 to 3, the background
// in bits 4 to 6, blinking in bit 7.
using Attribute = std::uint8_t;
// What DOS leaves the screen in; the sysop's screen is handed back in it.
inline constexpr Attribute kLightGreyOnBlack = kBlack << 4 | kLightGrey;
// The block letters of the local "ERROR!" banner: blinking white on red.
inline constexpr Attribute kErrorBanner = 0x80 | kRed << 4 | kWhite;

struct TextStyle {
  int foreground = kWhite;
  int background = kBlack;
  bool blink = false;
  bool beep = false;     // a bell follows the text, to the caller only
  int row = 0;           // 0 keeps the output row
  int column = 0;        // 0 keeps the output column
  bool newLine = false;  // NewLines(1) after the text
  bool centre = false;   // centres the text on the 80-column line
  int caseMode = 0;      // 1 upper case, -1 lower case
  bool colourCodes = false;
  bool rawEcho = false;  // code characters shown as typed, even with colourCodes

  constexpr TextStyle At(int r, int c) const {
    TextStyle s = *this;
    s.row = r;
    s.column = c;
    return s;
  }
  constexpr TextStyle OnRow(int r) const { return At(r, column); }
  constexpr TextStyle Centred() const {
    TextStyle s = *this;
    s.centre = true;
    return s;
  }
  constexpr TextStyle Line() const {
    TextStyle s = *this;
    s.newLine = true;
    return s;
  }
  constexpr TextStyle Coded() const {
    TextStyle s = *this;
    s.colourCodes = true;
    return s;
  }
  constexpr TextStyle Blinking() const {
    TextStyle s = *this;
    s.blink = true;
    return s;
  }
  constexpr TextStyle WithBell() const {
    TextStyle s = *this;
    s.beep = true;
    return s;
  }
  constexpr TextStyle Raw() const {
    TextStyle s = *this;
    s.rawEcho = true;
    return s;
  }
  constexpr TextStyle Cased(int mode) const {
    TextStyle s = *this;
    s.caseMode = mode;
    return s;
  }
};

// Text in a foreground on a background, at the output position, nothing else.
constexpr TextStyle Text(int foreground, int background = kBlack) {
  TextStyle s;
  s.foreground = foreground;
  s.background = background;
  return s;
}

// The door's messages to the caller ("Sorry, but your time has expired!"): light red on black.
inline constexpr TextStyle kAlert = Text(kLightRed);
// White on black, the colour every output leaves the local screen in.
inline constexpr TextStyle kPlain = Text(kWhite);

}  // namespace screen
