// Colour-coded text output: the one road by which the door puts text on both screens.
// A piece enclosed between two equal code characters (@ ^ | { } ~ `) is shown in that
// character's colour; "*" before the opening character darkens it and "%" makes it blink.
// The byte building is pure (TextForms, AnsiColour, BuildTextForms); ShowText, ClearScreen
// and NewLines route the result to the caller's port and the local console by the display's
// four switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/display.h"
#include "screen/text_style.h"

namespace screen {

// ESC + foreground sequence + background sequence, ten bytes, e.g. ESC "[1;33;44m".
// With colour off every colour is white on black.
std::string AnsiColour(int foreground, int background, bool colourOn);
// The same bytes, from a table that lasts as long as the program.
std::string_view AnsiColourBytes(int foreground, int background, bool colourOn);

// The two forms of a text: the coloured one sent to a colour caller and the plain one
// without markup, used for lengths, centring and non-colour output.
struct TextForms {
  std::string coloured;
  std::string plain;
};

// The forms of `text` in the style's colours, blinking, code characters and raw echo; its
// place, case and new line are ShowText's.
TextForms BuildTextForms(std::string_view text, const TextStyle& style, bool colourOn);

void ShowText(Display& display, std::string_view text, const TextStyle& style);
void ClearScreen(Display& display, int background);
void NewLines(Display& display, int count);

// Output routing used by every screen operation: the caller's copy goes to the port unless
// the call is local, the local copy to the console device unless the local display is off.
void SendToCaller(Display& display, std::string_view bytes);
void WriteLocal(Display& display, int row, int column, std::string_view bytes);
// WriteLocal of AnsiColour(foreground, background, the colour switch) followed by `text`; a
// driver between sequences is handed the colour and the text as they are, not as bytes.
void WriteLocalInColour(Display& display, int row, int column, int foreground, int background,
                        std::string_view text);
// Starts keeping the call's window in memory, a copy of the console's as it is now, for the
// time the console does not show the call; the door kit calls it before the local display
// goes off and its screen is cleared. The copy gets every write to the window until the
// window is cleared with the display on, so the screen save always has the caller's screen.
void KeepWindowHidden(Display& display);

// Text for the sysop's eyes only, written straight into the local screen (as BASIC's PRINT
// after LOCATE and COLOR): at the style's row and column unless they are 0, in its colours
// (blinking too), then a new line if it asks for one. Never reaches the caller, whatever the
// local display switch.
void ShowLocal(Display& display, std::string_view text, const TextStyle& style);
// Clears the local screen's window and rings the local bell, as CLS and BEEP do.
void ClearLocal(Display& display);
void BeepLocal(Display& display);

}  // namespace screen
