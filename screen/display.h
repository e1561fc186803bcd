// What the screen layer draws with: the caller's port, the local console with its ANSI
// driver ("CONS:"), the output position shared by both screens, and the four switches that
// decide where every output goes and in which form. The switches belong to the door kit
// (localMode) and to the caller record (the three the drop file carries); the screen layer
// only reads them, through the references it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/serial/serial_port.h"
#include "platform/video/ansi_driver.h"
#include "screen/text_pieces.h"

namespace screen {

struct Switches {
  const std::int16_t& localMode;     // 1: nothing is sent to the caller
  const std::int16_t& localDisplay;  // -1: the local console shows the call
  const std::int16_t& ansiFlag;      // -1: positions and colours go to the caller
  const std::int16_t& colourFlag;    // -1: colour codes become colours
};

struct Display {
  Display(platform::SerialPort& p, platform::Console& c, Switches s)
      : port(p), console(c), localScreen(c.Screen()), consoleAnsi(localScreen), switches(s) {}
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  platform::SerialPort& port;
  platform::Console& console;
  platform::TextScreen& localScreen;  // console.Screen(), looked up once
  platform::AnsiDriver consoleAnsi;   // the console device's ANSI driver ("CONS:")
  Switches switches;
  std::int16_t cursorRow = 1;  // where the next text goes, on both screens
  std::int16_t cursorCol = 1;
  // Redraws the sysop's status rows; ClearScreen calls it after clearing the local screen.
  // The door kit sets it: the rows show the call's values, which this layer does not hold.
  std::function<void()> drawStatusLine;

  // The call's window kept in memory while the console does not show all of it: from the
  // moment the local display goes off (KeepWindowHidden) until the console's window is
  // cleared again while it is shown. Meanwhile every write to the window goes here too, and
  // the screen save and the shadows read it; it is never drawn. Built the first time the
  // window is kept, since most calls never turn the local display off, and kept from then on.
  struct HiddenWindow {
    platform::TextScreen screen;
    platform::AnsiDriver driver{screen};
  };
  std::unique_ptr<HiddenWindow> hiddenWindow;
  bool keepingHidden = false;
  // The hidden copy and its driver; only while keepingHidden, or once it has been.
  platform::TextScreen& Hidden() { return hiddenWindow->screen; }
  platform::AnsiDriver& HiddenDriver() { return hiddenWindow->driver; }
  // The bytes of the text ShowText is showing, kept from one text to the next so that the
  // many short texts of a screen do not each allocate their own.
  std::string textBytes;
  // The pieces of the colour-coded text ShowText is showing, kept likewise.
  std::vector<TextPiece> textPieces;

  platform::TextScreen& Local() { return localScreen; }
  // The screen that holds the call's window as the caller has it.
  platform::TextScreen& Window() { return keepingHidden ? Hidden() : Local(); }
  // The cursor of the call's window, on the console and in the hidden copy.
  void PlaceCursor(int row, int col) {
    Local().SetCursor(row, col);
    if (keepingHidden) Hidden().SetCursor(row, col);
  }
  // Puts the output position at (row, col); nothing is drawn.
  void MoveTo(int row, int col) {
    cursorRow = static_cast<std::int16_t>(row);
    cursorCol = static_cast<std::int16_t>(col);
  }
  bool Remote() const { return switches.localMode == 0; }
  bool LocalShown() const { return switches.localDisplay == -1; }
  bool Ansi() const { return switches.ansiFlag == -1; }
  bool Colour() const { return switches.colourFlag == -1; }
};

}  // namespace screen
