// Caller input and the time checks: InputLine, PressEnter, the keyboard time-out, the time
// limit, the idle refresh of the port and the carrier-loss handler.
#include "doorkit/input.h"

#include <algorithm>

#include "doorkit/end_call.h"
#include "doorkit/line_editor.h"
#include "doorkit/port.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_keys.h"
#include "doorkit/sysop_log.h"
#include "doorkit/timing.h"
#include "platform/system/clock.h"
#include "screen/boxes.h"
#include "screen/local_screen.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

// Held output is looked at this often, so its XOFF and stall limits run.
constexpr int kHeldOutputLookMs = 1000;
// A wake-up lands this far past the second it is due in, so the clock reads that second.
constexpr int kPastTheSecondMs = 5;
// The idle refresh's windows, in seconds of idle time, both ends included. Inside one, every
// pass refreshes the port; a pass comes a tenth of a second after the refresh's own pause,
// so a window sees three refreshes.
constexpr int kRefreshWindows[][2] = {{50, 55}, {110, 115}};
constexpr int kPassInWindowMs = 100;
// How long the refresh leaves the port given back, unless a key comes first.
constexpr int kRefreshPauseSeconds = 2;
// A sleep this long means nobody is typing.
constexpr int kLongSleepMs = 1000;
// How long a prompt waits for a quick answer before it gives freed memory back.
constexpr int kSettleMs = 100;

bool InRefreshWindow(std::int32_t idleSeconds) {
  for (const auto& window : kRefreshWindows) {
    if (idleSeconds >= window[0] && idleSeconds <= window[1]) return true;
  }
  return false;
}

// Shows one edit of the line editor on both screens.
void ShowEdit(Call& call, const LineInput& input, const Edit& edit) {
  screen::Display& display = call.display;
  const screen::TextStyle& echo = input.echoStyle;
  switch (edit.kind) {
    case Edit::Bell:
      screen::ShowText(display, "", screen::kPlain.WithBell());
      break;
    case Edit::Echo:
      screen::ShowText(display, std::string(1, edit.ch), echo.Raw());
      break;
    case Edit::Erase: {
      platform::TextScreen& local = display.Local();
      int row = 0;
      int col = 0;
      if (display.LocalShown()) screen::LocalBackspace(local, row, col);
      if (display.keepingHidden) screen::LocalBackspace(display.Hidden(), row, col);
      screen::SendToCaller(display, "\b \b");
      display.MoveTo(edit.row, edit.column);
      display.PlaceCursor(edit.row, edit.column);
      local.ShowCursor(true);
      break;
    }
    case Edit::Unwrap:
      screen::ShowText(display, "", screen::kPlain.At(edit.row, edit.column));
      break;
    case Edit::Wrap:
      screen::ShowText(display, std::string(edit.tail.size(), ' '),
                       echo.At(edit.row, edit.column).Line());
      screen::ShowText(display, edit.tail, echo);
      break;
  }
}

}  // namespace

int NextDueMs(const DueTimes& due) {
  const int secondsIn = due.secondOfDay % 30;
  const int intoSecond = due.millisecond - kPastTheSecondMs;
  // The :00/:30 status refresh; with it the time accounting and so the time limit.
  int next = (30 - secondsIn) * 1000 - intoSecond;
  // The keyboard time-out: the first second idle is past the limit.
  next = std::min(next, (due.idleLimit + 1 - due.idleSeconds) * 1000 - intoSecond);
  if (due.remote) {
    for (const auto& window : kRefreshWindows) {
      if (due.idleSeconds > window[1]) continue;
      next = std::min(next, due.idleSeconds >= window[0]
                                ? kPassInWindowMs
                                : (window[0] - due.idleSeconds) * 1000 - intoSecond);
      break;
    }
  }
  if (due.pendingKeyMs >= 0) next = std::min(next, due.pendingKeyMs);
  if (due.outputHeld) next = std::min(next, kHeldOutputLookMs);
  return std::max(next, 0);
}

namespace {

std::int32_t IdleSeconds(Call& call, std::int32_t now) {
  std::int32_t idle = now - call.door.lastActivity;
  if (idle < 0) idle += 86400;  // idle across midnight
  return idle;
}

std::int32_t IdleAndTimeAt(Call& call, std::int32_t now);

// The caller's next byte through the door's filter, 0 when none is ready.
int NextCallerByte(Call& call) {
  platform::SerialPort& port = call.machine.port;
  CallerKeys& keys = call.callerKeys;
  // The bytes the pass's look at the line found: a byte per look would read per byte.
  int waiting = keys.Ready() ? 0 : port.BytesTaken();
  const std::int64_t now = waiting > 0 ? call.machine.clock.MonotonicMs() : 0;
  for (; waiting > 0 && !keys.Ready(); --waiting) keys.Feed(port.ReadByte(), now);
  return keys.Ready() ? keys.Take() : 0;
}

// Sleeps until the caller or the sysop sends something, held output can move, or the next
// thing that is due with nobody typing.
void WaitForInput(Call& call, bool& trimmed) {
  platform::Machine& machine = call.machine;
  machine.console.Present();
  platform::SerialPort& port = machine.port;
  port.SendHeldOutput();  // everything shown before the wait is on the line during it
  const bool remote = call.door.localMode == 0 && port.IsOpen();
  const bool held = remote && port.OutputHeld();
  // The pass's look, or the send just now, has read what the line brought: a byte that came
  // since wakes the wait at once.
  if (remote && !held && (call.callerKeys.Ready() || port.BytesTaken())) return;
  platform::WaitFd fds[3];
  int count = 0;
  if (remote && port.PollFd() >= 0) fds[count++] = {port.PollFd()};
  if (held && port.OutputFd() >= 0) fds[count++] = {port.OutputFd(), true};
  if (machine.console.PollFd() >= 0) fds[count++] = {machine.console.PollFd()};

  const platform::LocalTime now = machine.clock.Now();
  const std::int32_t second = platform::SecondsSinceMidnight(now);
  DueTimes due;
  due.secondOfDay = second;
  due.millisecond = now.millisecond;
  due.idleSeconds = IdleSeconds(call, second);
  due.idleLimit = call.door.idleLimit;  // CheckIdleAndTime has put 300 for one below 60
  due.remote = call.door.localMode == 0;
  due.pendingKeyMs = machine.console.PendingKeyTimeoutMs();
  due.outputHeld = held;
  const int timeoutMs = NextDueMs(due);
  const std::span<const platform::WaitFd> waitFds(fds, static_cast<std::size_t>(count));
  // A prompt's first long sleep: what the screens before it allocated and freed goes back,
  // once nothing has come for a moment. A caller who answers at once (a script, a pasted
  // line, a fast typist) brings the next screen, which would only take it all again. The
  // caller's loop looks at the line and the clock again before the rest of the sleep.
  if (timeoutMs >= kLongSleepMs && !trimmed) {
    if (machine.clock.Wait(waitFds, kSettleMs)) return;
    port.GiveBackRoom();
    machine.memory.GiveBackFreed();
    trimmed = true;
    return;
  }
  machine.clock.Wait(waitFds, timeoutMs);
}

}  // namespace

std::int32_t SecondsOfDay(Call& call) {
  return platform::SecondsSinceMidnight(call.machine.clock.Now());
}

std::int32_t KeyCode(std::string_view key) {
  std::int32_t code = 0;
  if (!key.empty()) code = static_cast<unsigned char>(key[0]);
  if (key.size() > 1) code += 256 * static_cast<unsigned char>(key[1]);
  return code;
}

LineRead ReadInputLine(Call& call, const LineInput& input) {
  DoorState& door = call.door;
  screen::Display& display = call.display;
  platform::Machine& machine = call.machine;
  door.lastActivity = SecondsOfDay(call);
  LineState line;
  line.startColumn = display.cursorCol;
  const LineLimits limits{input.maxLen, input.autoEnter, input.echo};

  screen::ShowText(display, input.prompt, input.promptStyle.Coded());

  // The second of the last status refresh: one refresh in each :00 and :30 second, however
  // many passes fall in it.
  std::int32_t refreshedAt = -1;
  bool trimmed = false;  // freed memory given back at this prompt
  for (;;) {
    CheckCarrierTrap(call);
    // One reading of the clock for the pass's checks.
    const std::int32_t now = IdleAndTimeAt(call, SecondsOfDay(call));
    if (now % 30 == 0 && now != refreshedAt) {
      DrawStatusLine(call);
      refreshedAt = now;
    }

    const bool remote = door.localMode == 0;
    // The pass's one look at the line. Keys read from it are taken before held output goes:
    // the echo of one and the screen the next brings go out together.
    if (remote && machine.port.CarrierLostTakingKeysFirst()) OnCarrierLost(call);
    // While the caller has not taken what was sent, their keys wait too: a caller who types
    // but never reads cannot pile up output.
    const int remoteByte = remote && !machine.port.OutputRefused() ? NextCallerByte(call) : 0;
    const std::string localKey = machine.console.ReadKey();

    const PassKey key = CombineKeys(remoteByte, localKey);
    if (key.kind == PassKey::Character) door.lastActivity = SecondsOfDay(call);
    EditStep step = EditLine(std::move(line), limits, key, {display.cursorRow, display.cursorCol});
    line = std::move(step.state);
    for (const Edit& edit : step.edits) ShowEdit(call, input, edit);
    if (step.done) break;

    if (!localKey.empty()) {
      door.lastActivity = SecondsOfDay(call);
      // A key that ends the line at once (ESC in a chat) leaves without the new line and
      // without what was typed on the row.
      if (HandleSysopKey(call, KeyCode(localKey))) return {{}, LineEnd::kSysopEscape};
    }
    if (remoteByte == 0 && localKey.empty()) WaitForInput(call, trimmed);
  }

  if (input.newLineAfter) screen::NewLines(display, 1);
  return {line.Line(), LineEnd::kEnter};
}

std::string InputLine(Call& call, const LineInput& input) {
  return ReadInputLine(call, input).text;
}

namespace {

// The idle refresh: some modems and FOSSIL drivers need the port handed back and taken again
// while the caller sits still. The pause between ends as soon as either side types, so the key
// is taken and echoed at once: the line's descriptor stays open while the port is given back,
// and it still shows a byte coming.
void RefreshPort(Call& call) {
  platform::Machine& machine = call.machine;
  platform::SerialPort& port = machine.port;
  const platform::WaitFd wakeOn[] = {{port.IsOpen() ? port.PollFd() : -1},
                                     {machine.console.PollFd()}};
  DisarmCarrierTrap(call);
  port.Close();
  machine.console.Present();
  platform::PauseUntilReady(machine.clock, machine.hangup, kRefreshPauseSeconds, wakeOn);
  OpenCallerPort(call);
  if (port.CarrierLost()) OnCarrierLost(call);
  ArmCarrierTrap(call);
  call.door.localMode = 0;
}

}  // namespace

namespace {

// The keyboard time-out and the time limit at `now`, a second of the day read by the caller.
void CallLimitsAt(Call& call, std::int32_t now) {
  if (call.ending) return;
  DoorState& door = call.door;
  if (door.lastActivity < 1) door.lastActivity = now;
  const std::int32_t idle = IdleSeconds(call, now);
  if (door.idleLimit < 60) door.idleLimit = 300;

  if (idle > door.idleLimit) {
    screen::NewLines(call.display, 2);
    screen::ShowText(call.display,
                     "Keyboard timeout after " + std::to_string(door.idleLimit / 60) + "." +
                         std::to_string(door.idleLimit % 60 * 100 / 60) + " minutes . . .",
                     screen::kAlert.Centred().WithBell().Line());
    Pause(call, 3);
    EndCall(call, "Y");
  }
  if (door.minutesLeft < 2) {
    screen::NewLines(call.display, 1);
    screen::ShowText(call.display, "Sorry, but your time has expired!",
                     screen::kAlert.Centred().WithBell().Line());
    EndCall(call, "Y");
  }
}

// CheckIdleAndTime at `now`. Returns the second of the day after it: `now`, or the clock's
// when the idle refresh has slept.
std::int32_t IdleAndTimeAt(Call& call, std::int32_t now) {
  CallLimitsAt(call, now);  // returns only when neither limit has ended the call
  call.display.PlaceCursor(call.display.cursorRow, call.display.cursorCol);
  if (call.door.localMode != 0 || !InRefreshWindow(IdleSeconds(call, now))) return now;
  RefreshPort(call);
  return SecondsOfDay(call);
}

}  // namespace

void CheckCallLimits(Call& call) {
  CallLimitsAt(call, SecondsOfDay(call));
}

void CheckIdleAndTime(Call& call) {
  IdleAndTimeAt(call, SecondsOfDay(call));
}

void OnCarrierLost(Call& call) {
  LogCarrierLost(call);
  if (call.caller.localDisplay == -1) {
    screen::ClearScreen(call.display, screen::kBlack);
    screen::ShowLocal(call.display, "Carrier lost ...", screen::kAlert.At(10, 20));
    screen::ShowLocal(call.display, " Loading " + call.caller.bbsName,
                      screen::Text(screen::kLightCyan).Line());
  }
  EndCall(call, "N");
}

void PressEnter(Call& call) {
  screen::Display& display = call.display;
  if (display.cursorRow == 23) {
    screen::NewLines(display, 1);
  } else {
    screen::ClearToEol(display, 23, 1, screen::kBlack);
  }
  const std::int16_t row = display.cursorRow;
  const std::int16_t col = display.cursorCol;
  if (display.Ansi()) {
    screen::ShowText(display, " Press (%}ENTER}) to Continue ",
                     screen::kAlert.OnRow(23).Centred().Coded());
  } else {
    if (display.cursorRow < 23) screen::NewLines(display, 1);
    screen::ShowText(display, std::string(27, ' ') + " Press (ENTER) to Continue ",
                     screen::kPlain.Line());
  }
  LineInput key;
  key.maxLen = 1;
  key.echoStyle = screen::Text(screen::kLightGreen);
  key.autoEnter = true;
  key.promptStyle = screen::Text(screen::kLightCyan);
  key.echo = false;
  key.newLineAfter = false;
  InputLine(call, key);
  if (display.Ansi()) {
    screen::ClearToEol(display, 23, 1, screen::kBlack);
    display.MoveTo(row, col);
  }
}

}  // namespace doorkit
