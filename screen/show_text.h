// Colour-coded text output: the one road by which the door puts text on both screens.
// A piece enclosed between two equal code characters (@ ^ | { } ~ `) is shown in that
// character's colour; "*" before the opening character darkens it and "%" makes it blink.
// The byte building is pure (TextForms, AnsiColour, BuildShowText); ShowText, ClearScreen
// and NewLines route the result to the caller's port and the local console by the call's
// four switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/call.h"

namespace screen {

// ESC + foreground sequence + background sequence, ten bytes, e.g. ESC "[1;33;44m".
// With colour off every colour is white on black.
std::string AnsiColour(int foreground, int background, bool colourOn);

// The two forms of a text: the coloured one sent to a colour caller and the plain one
// without markup, used for lengths, centring and non-colour output.
struct TextForms {
  std::string coloured;
  std::string plain;
};

TextForms BuildTextForms(std::string_view text, int foreground, int background, bool blink,
                         bool colourCodes, bool rawEcho, bool colourOn);

struct TextStyle {
  int foreground = 15;
  int background = 0;
  bool blink = false;
  bool beep = false;     // a bell follows the text, to the caller only
  int row = 0;           // 0 keeps cursorRow
  int column = 0;        // 0 keeps cursorCol
  bool newLine = false;  // NewLines(1) after the text
  int centre = 0;        // exactly 1 centres the text on the 80-column line
  int caseMode = 0;      // 1 upper case, -1 lower case
  bool colourCodes = false;
};

void ShowText(Call& call, std::string_view text, const TextStyle& style);
void ClearScreen(Call& call, int background);
void NewLines(Call& call, int count);

// Output routing used by every screen operation: the caller's copy goes to the port unless
// the call is local, the local copy to the console device unless the local display is off.
void SendToCaller(Call& call, std::string_view bytes);
void WriteLocal(Call& call, int row, int column, std::string_view bytes);

// Text for the sysop's eyes only, written straight into the local screen (as BASIC's PRINT
// after LOCATE and COLOR): at (row, column) unless they are 0, in foreground on background,
// then a new line if asked. Never reaches the caller, whatever the local display switch.
void ShowLocal(Call& call, int row, int column, std::string_view text, int foreground,
               int background, bool newLine);
// Clears the local screen's window and rings the local bell, as CLS and BEEP do.
void ClearLocal(Call& call);
void BeepLocal(Call& call);

}  // namespace screen
