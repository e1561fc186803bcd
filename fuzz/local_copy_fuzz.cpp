// Shows one text in a style taken from the input on a console whose driver an earlier write
// (also from the input) has left in some state, and checks the local copy against the
// console driver reading the bytes the caller was sent: every cell, the cursor and the
// colour, and then what both drivers make of the same further bytes, must agree; the bytes
// themselves must be the text's forms as BuildTextForms gives them.
//
// Input: five bytes of switches and style, a length and that many bytes of the earlier
// write, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/terminal_console.h"
#include "platform/serial/serial_port.h"
#include "platform/system/dos_text.h"
#include "platform/video/ansi_driver.h"
#include "screen/show_text.h"

namespace {

// The caller's line: keeps what the door sends.
class RecordingPort final : public platform::SerialPort {
 public:
  void Open(int, std::int16_t& status, int, int, int, int, bool) override { status = 0; }
  void Close() override {}
  void FlushInput() override {}
  int BytesWaiting() override { return 0; }
  std::uint8_t ReadByte() override { return 0; }
  void SendText(std::string_view text) override { sent.append(text); }
  bool CarrierLost() override { return false; }
  bool IsOpen() const override { return true; }
  int PollFd() const override { return -1; }
  std::string sent;
};

bool SameConsole(const platform::TextScreen& a, const platform::AnsiDriver& aDriver,
                 const platform::TextScreen& b, const platform::AnsiDriver& bDriver) {
  return a.AllCells() == b.AllCells() && a.CursorRow() == b.CursorRow() &&
         a.CursorCol() == b.CursorCol() && aDriver.Attribute() == bDriver.Attribute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t flags = data[0];
  std::int16_t localMode = 0;
  std::int16_t localDisplay = (flags & 1) ? 0 : -1;
  std::int16_t ansiFlag = (flags & 2) ? 0 : -1;
  std::int16_t colourFlag = (flags & 4) ? 0 : -1;

  screen::TextStyle style = screen::Text(data[1] % 25 - 4, data[2] % 13 - 2);
  style.blink = (flags & 8) != 0;
  style.colourCodes = (flags & 16) != 0;
  style.rawEcho = (flags & 32) != 0;
  style.caseMode = (flags & 64) ? 1 : 0;
  style.centre = (flags & 128) != 0;
  style.row = data[3] % 31;
  style.column = data[4] % 91;
  if (ansiFlag == 0) {
    // Without ANSI the caller is sent no place: the text goes where the style says.
    style.centre = false;
    style.row = data[3] % 23 + 1;
    style.column = data[4] % 80 + 1;
  }
  const std::size_t earlierSize = std::min<std::size_t>(data[5] % 16, size - 6);
  const std::string_view earlier(reinterpret_cast<const char*>(data + 6), earlierSize);
  const std::string_view text(reinterpret_cast<const char*>(data + 6 + earlierSize),
                              size - 6 - earlierSize);

  RecordingPort port;
  platform::HeadlessConsole console(false);
  console.Screen().SetWindow(1, 23);
  for (int row = 1; row <= 25; ++row) {
    console.Screen().PutRun(row, 1, "what was on the screen before",
                            static_cast<std::uint8_t>(row * 9));
  }
  screen::Display display(port, console, {localMode, localDisplay, ansiFlag, colourFlag});
  display.consoleAnsi.Write(earlier);
  platform::TextScreen want = console.Screen();
  platform::AnsiDriver wantDriver(want);
  wantDriver.CopyStateFrom(display.consoleAnsi);

  screen::ShowText(display, text, style);

  int row = style.row;
  int column = style.column;
  if (ansiFlag != 0) {  // ESC [ row ; column f
    const std::size_t semicolon = port.sent.find(';');
    row = std::stoi(port.sent.substr(2, semicolon - 2));
    column = std::stoi(port.sent.substr(semicolon + 1));
  }
  // The caller is sent the forms the pure builder gives the text, between its place and a
  // reset with ANSI.
  const std::string cased = style.caseMode == 1 ? platform::UpperCase(text) : std::string(text);
  const screen::TextForms forms = screen::BuildTextForms(cased, style, colourFlag != 0);
  const std::string& form = ansiFlag != 0 && colourFlag != 0 ? forms.coloured : forms.plain;
  if (ansiFlag != 0 ? port.sent != "\x1B[" + std::to_string(row) + ";" + std::to_string(column) +
                                       "f" + form + "\x1B[0m"
                    : port.sent != form) {
    __builtin_trap();
  }

  want.SetCursor(row, column);
  wantDriver.Write(port.sent);

  platform::TextScreen& got = localDisplay == 0 ? display.Hidden() : console.Screen();
  platform::AnsiDriver& gotDriver =
      localDisplay == 0 ? display.HiddenDriver() : display.consoleAnsi;
  if (!SameConsole(got, gotDriver, want, wantDriver)) __builtin_trap();
  // A sequence left open is finished, the pen drawn with and the saved cursor gone back to.
  const std::string_view probe = "5;7mP\x1B[uQ\x1B[2mR";
  gotDriver.Write(probe);
  wantDriver.Write(probe);
  if (!SameConsole(got, gotDriver, want, wantDriver)) __builtin_trap();
  return 0;
}
