// The sysop's function and cursor keys.
#include "doorkit/sysop_keys.h"

#include <algorithm>
#include <array>
#include <limits>

#include "doorkit/end_call.h"
#include "doorkit/input.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_chat.h"
#include "dropfiles/pcboard.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

using screen::kLightGreyOnBlack;
constexpr std::uint8_t kBlackOnLightGrey = 0x70;

bool PcboardCall(const Call& call) {
  return call.caller.dropFileType == dropfiles::DropFileType::PcboardSys ||
         call.caller.dropFileType == dropfiles::DropFileType::UsersSys;
}

// -1 becomes 0, anything else -1.
void Toggle(std::int16_t& flag) {
  flag = flag == -1 ? 0 : -1;
}

// The help line with the switches' new values.
void ShowHelpLine(Call& call) {
  call.door.helpLineShown = 0;
  ToggleStatusHelp(call);
}

bool GiveTime(Call& call) {
  AdjustTime(call, -5);
  DrawStatusLine(call);
  return false;
}

bool TakeTime(Call& call) {
  AdjustTime(call, 5);
  DrawStatusLine(call);
  return false;
}

// The level keeps within what the drop file can take back. Where it goes back into one byte
// (the PCBoard calls), a key that would take it past 0 or 255 rings the bell and changes
// nothing, so no key can make the write-back fail; elsewhere it keeps within 32 bits.
void ChangeLevel(Call& call, int step) {
  std::int32_t& level = call.caller.securityLevel;
  if (dropfiles::LevelStoredInAByte(call.caller.dropFileType)) {
    if ((step < 0 && level <= 0) || (step > 0 && level >= dropfiles::kByteLevelMax)) {
      screen::BeepLocal(call.display);
      return;
    }
    level += step;
  } else {
    level = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{level} + step, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
  }
  DrawStatusLine(call);
}

bool LowerLevel(Call& call) {
  ChangeLevel(call, -1);
  return false;
}

bool RaiseLevel(Call& call) {
  ChangeLevel(call, 1);
  return false;
}

bool HelpKey(Call& call) {
  ToggleStatusHelp(call);
  return false;
}

bool PrinterKey(Call& call) {
  Toggle(call.caller.printerOn);
  ShowHelpLine(call);
  return false;
}

bool PageKey(Call& call) {
  Toggle(call.caller.pageBell);
  ShowHelpLine(call);
  return false;
}

bool AlarmKey(Call& call) {
  Toggle(call.caller.callerAlarm);
  ShowHelpLine(call);
  return false;
}

bool ShellKey(Call& call) {
  ShellToDos(call);
  return false;
}

bool DropKey(Call& call) {
  EndCall(call, "Y");
}

bool DisplayKey(Call& call) {
  ToggleLocalDisplay(call);
  return false;
}

bool ChatKey(Call& call) {
  if (call.door.chatActive != 1) SysopChat(call);
  return false;
}

// PCBoard's sysop flag: `mark` on, or back to a blank when it is already `mark`.
void ToggleSysopFlag(Call& call, const char* mark) {
  if (!PcboardCall(call)) return;
  call.caller.sysopFlag = call.caller.sysopFlag == mark ? " " : mark;
  if (call.caller.localDisplay == -1) DrawStatusLine(call);
}

bool ExitToDosKey(Call& call) {
  ToggleSysopFlag(call, "X");
  return false;
}

bool NextOnKey(Call& call) {
  ToggleSysopFlag(call, "N");
  return false;
}

// ESC ends the chat line it was pressed in; outside a chat it is nothing.
bool EscapeKey(Call& call) {
  return call.door.chatActive == 1;
}

}  // namespace

// The keys by their codes: a switch, not a table of the actions' addresses, which would be
// relocated in every process.
bool HandleSysopKey(Call& call, std::int32_t keyCode) {
  switch (keyCode) {
    case 0x4800:
      return GiveTime(call);  // Up: the caller gains 5 minutes
    case 0x5000:
      return TakeTime(call);  // Down: the caller loses 5 minutes
    case 0x4B00:
      return LowerLevel(call);  // Left
    case 0x4D00:
      return RaiseLevel(call);  // Right
    case 0x4700:
      return HelpKey(call);  // Home: status line <-> help line
    case 0x3D00:
      return PrinterKey(call);  // F3
    case 0x3E00:
      return PageKey(call);  // F4
    case 0x3F00:
      return ShellKey(call);  // F5
    case 0x4100:
      return AlarmKey(call);  // F7
    case 0x4200:
      return DropKey(call);  // F8
    case 0x4300:
      return DisplayKey(call);  // F9
    case 0x4400:
      return ChatKey(call);  // F10
    case 0x2D00:
      return ExitToDosKey(call);  // ALT-X
    case 0x3100:
      return NextOnKey(call);  // ALT-N
    case 27:
      return EscapeKey(call);  // ESC
    default:
      return false;
  }
}

void AdjustTime(Call& call, int minutes) {
  const int adjusted = call.door.timeAdjust + minutes;
  call.door.timeAdjust =
      static_cast<std::int16_t>(std::clamp<int>(adjusted, std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

void ShellToDos(Call& call) {
  screen::Display& display = call.display;
  platform::TextScreen& local = display.Local();
  screen::ScreenSave save;
  screen::SaveScreen(display, save);
  const std::int16_t row = display.cursorRow;
  const std::int16_t col = display.cursorCol;

  screen::NewLines(display, 1);
  screen::ShowText(display, "Sysop has exited to DOS ...", screen::kAlert.Line());
  screen::NewLines(display, 1);

  local.SetWindow(1, platform::TextScreen::kRows);
  local.ClearWindow(kLightGreyOnBlack);
  local.SetCursor(1, 1);
  call.machine.port.SendHeldOutput();  // the caller reads why they wait while the shell runs
  // A caller who hangs up, or a BBS that stops the node, does not wait for the sysop to
  // leave the shell: the interpreter is ended and then the call, by the carrier-loss road.
  call.machine.shell.Run(call.machine.console, [&call] {
    platform::Machine& machine = call.machine;
    if (machine.hangup.Signalled()) return true;
    return call.door.localMode == 0 && machine.port.IsOpen() && machine.port.CarrierLost();
  });
  local.ClearWindow(kLightGreyOnBlack);
  local.SetCursor(1, 1);
  if (call.machine.hangup.Signalled()) OnCarrierLost(call);
  if (call.door.localMode == 0 && call.machine.port.IsOpen() && call.machine.port.CarrierLost()) {
    OnCarrierLost(call);
  }
  // The time in the shell is charged to the caller as usual, but it is not idle time.
  call.door.lastActivity = SecondsOfDay(call);

  screen::ClearScreen(display, screen::kBlack);
  screen::NewLines(display, 2);
  screen::ShowText(display, "I'm back. Thanks for waiting!",
                   screen::Text(screen::kLightCyan).Centred().Line());
  PressEnter(call);

  screen::RepaintScreen(display, save);
  display.MoveTo(row, col);
  screen::ShowText(display, "", screen::kPlain.At(row, col));
}

void ToggleLocalDisplay(Call& call) {
  platform::TextScreen& local = call.display.Local();
  if (call.caller.localDisplay != -1) {
    call.caller.localDisplay = -1;
    local.SetWindow(1, platform::TextScreen::kRows);
    local.ClearRows(24, 25, kBlackOnLightGrey);
    local.SetAttribute(kLightGreyOnBlack);
    local.SetWindow(1, 23);
    local.SetCursor(1, 1);
    local.ShowCursor(true);
    DrawStatusLine(call);
    return;
  }
  // The caller's screen stays in memory, for the screen save of a chat or the shell.
  screen::KeepWindowHidden(call.display);
  call.caller.localDisplay = 0;
  local.SetWindow(1, platform::TextScreen::kRows);
  local.SetAttribute(kLightGreyOnBlack);
  local.SetCursor(1, 1);
  local.ShowCursor(false);
  local.ClearWindow(kLightGreyOnBlack);
}

}  // namespace doorkit
