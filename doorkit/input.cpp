// Caller input and the time checks: InputLine, PressEnter, the keyboard time-out, the time
// limit, the idle refresh of the port and the carrier-loss handler.
#include "doorkit/input.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "doorkit/end_call.h"
#include "doorkit/port.h"
#include "doorkit/sysop_keys.h"
#include "doorkit/timing.h"
#include "platform/system/clock.h"
#include "screen/boxes.h"
#include "screen/local_screen.h"
#include "screen/show_text.h"
#include "screen/status_line.h"

namespace doorkit {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
// How long one pass of the input loop sleeps when nothing arrives.
constexpr int kPassSleepMs = 100;
// The longest list of wrapped rows one line keeps; past it the line stops wrapping and the
// following characters are printed at column 80, as in a line without a blank.
constexpr std::size_t kMaxWrappedParts = 20;

screen::TextStyle Style(int foreground, int background) {
  screen::TextStyle style;
  style.foreground = foreground;
  style.background = background;
  return style;
}

struct WrappedParts {
  std::vector<std::string> parts;
  std::size_t total = 0;
  int startColumn = 1;

  void Recount() {
    total = std::accumulate(parts.begin(), parts.end(), std::size_t{0},
                            [](std::size_t sum, const std::string& p) { return sum + p.size(); });
  }
};

bool IsAcceptable(int byte) {
  return byte >= 32 && byte <= 127;
}

void Erase(screen::Call& call, WrappedParts& wrapped) {
  screen::DoorState& door = call.door;
  platform::TextScreen& local = call.machine.console.Screen();
  if (!door.inputText.empty()) {
    if (call.caller.localDisplay == -1) {
      int row = 0;
      int col = 0;
      screen::LocalBackspace(local, row, col);
    }
    screen::SendToCaller(call, "\b \b");
    if (door.cursorCol > 1) {
      --door.cursorCol;
    } else if (door.cursorRow > 1) {
      --door.cursorRow;
      door.cursorCol = 80;
    }
    door.inputText.pop_back();
    local.SetCursor(door.cursorRow, door.cursorCol);
    local.ShowCursor(true);
  } else if (!wrapped.parts.empty()) {
    const bool first = wrapped.parts.size() == 1;
    door.inputText = std::move(wrapped.parts.back());
    wrapped.parts.pop_back();
    door.cursorRow = static_cast<std::int16_t>(std::max(1, door.cursorRow - 1));
    door.cursorCol =
        static_cast<std::int16_t>(door.inputText.size() + (first ? wrapped.startColumn : 1));
    screen::TextStyle at;
    at.row = door.cursorRow;
    at.column = door.cursorCol;
    screen::ShowText(call, "", at);
    wrapped.Recount();
  }
}

void WordWrap(screen::Call& call, const LineInput& input, WrappedParts& wrapped) {
  screen::DoorState& door = call.door;
  if (wrapped.parts.size() >= kMaxWrappedParts) return;
  const std::size_t blank = door.inputText.rfind(' ');
  if (blank == std::string::npos) return;
  std::string tail = door.inputText.substr(blank + 1);
  wrapped.parts.push_back(door.inputText.substr(0, blank + 1));
  wrapped.Recount();
  door.cursorCol = static_cast<std::int16_t>(door.cursorCol - static_cast<int>(tail.size()));
  screen::TextStyle blanks = Style(input.echoFg, input.echoBg);
  blanks.row = door.cursorRow;
  blanks.column = door.cursorCol;
  blanks.newLine = true;
  screen::ShowText(call, std::string(tail.size(), ' '), blanks);
  screen::ShowText(call, tail, Style(input.echoFg, input.echoBg));
  door.inputText = std::move(tail);
}

// Sleeps until the caller or the sysop sends something, or a tenth of a second passes.
void WaitForInput(screen::Call& call) {
  platform::Machine& machine = call.machine;
  machine.console.Present();
  if (machine.port.IsOpen() && machine.port.BytesWaiting()) return;
  platform::WaitFd fds[2];
  int count = 0;
  if (machine.port.IsOpen() && machine.port.PollFd() >= 0) fds[count++] = {machine.port.PollFd()};
  if (machine.console.PollFd() >= 0) fds[count++] = {machine.console.PollFd()};
  int timeout = kPassSleepMs;
  const int pendingKey = machine.console.PendingKeyTimeoutMs();
  if (pendingKey >= 0) timeout = std::min(timeout, pendingKey);
  machine.clock.Wait(std::span<const platform::WaitFd>(fds, static_cast<std::size_t>(count)),
                     timeout);
}

}  // namespace

std::int32_t SecondsOfDay(screen::Call& call) {
  return platform::SecondsSinceMidnight(call.machine.clock.Now());
}

void KeyCode(screen::Call& call, std::string_view key) {
  std::int32_t code = 0;
  if (!key.empty()) code = static_cast<unsigned char>(key[0]);
  if (key.size() > 1) code += 256 * static_cast<unsigned char>(key[1]);
  call.door.lastKeyCode = code;
}

void InputLine(screen::Call& call, const LineInput& input) {
  screen::DoorState& door = call.door;
  platform::Machine& machine = call.machine;
  door.inputText.clear();
  door.lastActivity = SecondsOfDay(call);
  WrappedParts wrapped;
  wrapped.startColumn = door.cursorCol;

  screen::TextStyle prompt = Style(input.promptFg, input.promptBg);
  prompt.row = input.promptRow;
  prompt.column = input.promptCol;
  prompt.colourCodes = true;
  screen::ShowText(call, input.prompt, prompt);

  bool statusRefreshed = false;
  for (;;) {
    CheckCarrierTrap(call);
    CheckIdleAndTime(call);

    const std::int32_t now = SecondsOfDay(call);
    if (now % 30 == 0) {
      if (!statusRefreshed) {
        screen::DrawStatusLine(call);
        statusRefreshed = true;
      }
    } else {
      statusRefreshed = false;
    }

    const bool remote = door.localMode == 0;
    if (remote && machine.port.CarrierLost()) OnCarrierLost(call);
    int remoteByte = 0;
    if (remote) {
      remoteByte = machine.port.ReadByte();
      KeyCode(call, std::string(1, static_cast<char>(remoteByte)));
    }
    const std::string localKey = machine.console.ReadKey();
    const int localByte = localKey.empty() ? -1 : static_cast<unsigned char>(localKey[0]);
    const bool localIsCharacter = localKey.size() == 1;

    if (remoteByte == kBackspace || (localIsCharacter && localByte == kBackspace)) {
      Erase(call, wrapped);
    } else if (remoteByte == kEnter || (localIsCharacter && localByte == kEnter)) {
      break;
    } else if (remoteByte > 127 || (localIsCharacter && localByte > 127)) {
      // A byte above 127 from either side makes the pass ignore both keys.
    } else if (IsAcceptable(remoteByte) || (localIsCharacter && IsAcceptable(localByte))) {
      door.lastActivity = SecondsOfDay(call);
      door.rawEcho = 1;
      const std::size_t length = door.inputText.size() + wrapped.total;
      if (input.maxLen > 0 && length == static_cast<std::size_t>(input.maxLen) &&
          input.autoEnter == 0) {
        screen::TextStyle bell;
        bell.beep = true;
        screen::ShowText(call, "", bell);
      } else {
        // The local key wins; the caller's byte of the same pass is lost.
        const char typed =
            static_cast<char>(localIsCharacter && IsAcceptable(localByte) ? localByte : remoteByte);
        if (input.echo == 1) {
          screen::ShowText(call, std::string(1, typed), Style(input.echoFg, input.echoBg));
        }
        door.rawEcho = 0;
        door.inputText += typed;
        if (door.cursorCol >= 80) WordWrap(call, input, wrapped);
        if (input.maxLen > 0 &&
            door.inputText.size() + wrapped.total >= static_cast<std::size_t>(input.maxLen) &&
            input.autoEnter == 1) {
          break;
        }
      }
    }

    if (!localKey.empty()) {
      door.lastActivity = SecondsOfDay(call);
      KeyCode(call, localKey);
      if (HandleSysopKey(call, door.lastKeyCode)) return;
    }
    if (remoteByte == 0 && localKey.empty()) WaitForInput(call);
  }

  if (door.skipInputNewLine == 1) {
    door.skipInputNewLine = 0;
  } else {
    screen::NewLines(call, 1);
  }
  if (!wrapped.parts.empty()) {
    std::string whole;
    for (const std::string& part : wrapped.parts) whole += part;
    door.inputText = whole + door.inputText;
  }
}

void CheckIdleAndTime(screen::Call& call) {
  screen::DoorState& door = call.door;
  if (door.lastActivity < 1) door.lastActivity = SecondsOfDay(call);
  std::int32_t idle = SecondsOfDay(call) - door.lastActivity;
  // A caller idle across midnight: the seconds of the day start again from 0.
  if (idle < 0) idle += 86400;
  if (door.idleLimit < 60) door.idleLimit = 300;

  if (idle > door.idleLimit) {
    screen::NewLines(call, 2);
    screen::TextStyle style = Style(12, 0);
    style.centre = 1;
    style.beep = true;
    style.newLine = true;
    screen::ShowText(call,
                     "Keyboard timeout after " + std::to_string(door.idleLimit / 60) + "." +
                         std::to_string(door.idleLimit % 60 * 100 / 60) + " minutes . . .",
                     style);
    Pause(call, 3);
    EndCall(call, "Y");
  }
  if (door.minutesLeft < 2) {
    screen::NewLines(call, 1);
    screen::TextStyle style = Style(12, 0);
    style.centre = 1;
    style.beep = true;
    style.newLine = true;
    screen::ShowText(call, "Sorry, but your time has expired!", style);
    EndCall(call, "Y");
  }

  call.machine.console.Screen().SetCursor(door.cursorRow, door.cursorCol);
  if (door.localMode == 0 && ((idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115))) {
    // The idle refresh: some modems and FOSSIL drivers need the port handed back and taken
    // again while the caller sits still.
    DisarmCarrierTrap(call);
    call.machine.port.Close();
    Pause(call, 2);
    OpenCallerPort(call);
    if (call.machine.port.CarrierLost()) OnCarrierLost(call);
    ArmCarrierTrap(call);
    door.localMode = 0;
  }
}

void OnCarrierLost(screen::Call& call) {
  if (call.caller.localDisplay == -1) {
    screen::ClearScreen(call, 0);
    screen::ShowLocal(call, 10, 20, "Carrier lost ...", 12, 0, false);
    screen::ShowLocal(call, 0, 0, " Loading " + call.caller.bbsName, 11, 0, true);
  }
  EndCall(call, "N");
}

void PressEnter(screen::Call& call) {
  screen::DoorState& door = call.door;
  if (door.cursorRow == 23) {
    screen::NewLines(call, 1);
  } else {
    screen::ClearToEol(call, 23, 1, 0);
  }
  const std::int16_t row = door.cursorRow;
  const std::int16_t col = door.cursorCol;
  if (call.caller.ansiFlag == -1) {
    screen::TextStyle style = Style(12, 0);
    style.row = 23;
    style.centre = 1;
    style.colourCodes = true;
    screen::ShowText(call, " Press (%}ENTER}) to Continue ", style);
  } else {
    if (door.cursorRow < 23) screen::NewLines(call, 1);
    screen::TextStyle style = Style(15, 0);
    style.newLine = true;
    screen::ShowText(call, std::string(27, ' ') + " Press (ENTER) to Continue ", style);
  }
  door.skipInputNewLine = 1;
  LineInput key;
  key.maxLen = 1;
  key.echoFg = 10;
  key.echoBg = 0;
  key.autoEnter = 1;
  key.promptFg = 11;
  key.promptBg = 0;
  key.echo = 0;
  InputLine(call, key);
  if (call.caller.ansiFlag == -1) {
    screen::ClearToEol(call, 23, 1, 0);
    door.cursorRow = row;
    door.cursorCol = col;
  }
}

}  // namespace doorkit
