// The sysop chat.
#include "doorkit/sysop_chat.h"

#include <string>

#include "doorkit/input.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_keys.h"
#include "platform/system/clock.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

// Runs a chat between sysop and caller in place of the door's screen, then puts that screen back.
// The screen and cursor are saved before the clear, lines are read until the sysop's ESC, and the
// length of the chat goes to AdjustTime. The local display is forced on for the chat and returns
// to its earlier setting before the closing PressEnter.
int MinuteOfDay(Call& call) {
  const platform::LocalTime now = call.machine.clock.Now();
  return now.hour * 60 + now.minute;
}

std::string HoursAndMinutes(Call& call) {
  return platform::ClockText(call.machine.clock.Now()).substr(0, 5);
}

}  // namespace

void SysopChat(Call& call) {
  DoorState& door = call.door;
  screen::Display& display = call.display;
  const std::int16_t localDisplay = call.caller.localDisplay;
  call.caller.localDisplay = -1;

  screen::ScreenSave save;
  screen::SaveScreen(display, save);
  const std::int16_t row = display.cursorRow;
  const std::int16_t col = display.cursorCol;

  screen::ClearScreen(display, screen::kBlack);
  screen::ShowText(display, "Sysop CHAT active at " + HoursAndMinutes(call), screen::kPlain.Line());
  const int startMinute = MinuteOfDay(call);
  door.chatActive = 1;
  display.MoveTo(3, 1);

  LineInput chatLine;
  chatLine.maxLen = 0;
  chatLine.echoStyle = screen::Text(screen::kLightGreen);
  chatLine.autoEnter = true;
  chatLine.promptStyle = screen::Text(screen::kLightCyan);
  // Other line ends simply start the next line with the same chatLine settings.
  for (;;) {
    display.PlaceCursor(display.cursorRow, display.cursorCol);
    // The sysop's ESC ends the line at once, without its new line.
    if (ReadInputLine(call, chatLine).end == LineEnd::kSysopEscape) break;
  }

  screen::NewLines(display, 2);
  screen::ShowText(display, "Sysop CHAT ended at " + HoursAndMinutes(call), screen::kPlain.Line());
  int chatMinutes = MinuteOfDay(call) - startMinute;
  // From 23:58 to 00:03 the difference is 3 - 1438 = -1435, which becomes 5, and AdjustTime gets
  // -5.
  if (chatMinutes < 0) chatMinutes += 1440;  // the chat passed midnight
  AdjustTime(call, -chatMinutes);
  // Has to come before localDisplay is restored: with the display off it would update the minutes
  // but draw nothing.
  DrawStatusLine(call);

  door.chatActive = 0;
  call.caller.localDisplay = localDisplay;
  if (localDisplay != -1) {
    screen::KeepWindowHidden(display);
    platform::TextScreen& local = display.Local();
    local.SetAttribute(screen::kLightGreyOnBlack);
    // The window is opened to the full height first, so that ClearWindow also wipes the status
    // rows left by the chat.
    local.SetWindow(1, platform::TextScreen::kRows);
    local.SetCursor(1, 1);
    local.ShowCursor(false);
    local.ClearWindow(screen::kLightGreyOnBlack);
  }
  PressEnter(call);

  screen::RepaintScreen(display, save);
  display.MoveTo(row, col);
  screen::ShowText(display, "", screen::kPlain.At(row, col));
}

}  // namespace doorkit
