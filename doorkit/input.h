// Caller input and the checks that keep a call under control. InputLine is the only way the
// door waits for the caller: it serves the modem and the sysop's keyboard in one loop that
// sleeps between passes, echoes, wraps long lines, enforces the keyboard time-out and the
// time limit, refreshes the port while the caller idles, and hands local keys to the sysop
// key handling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/call.h"
#include "screen/text_style.h"

namespace doorkit {

struct LineInput {
  int maxLen = 0;  // most characters, wrapped parts included; 0 = no limit
  screen::TextStyle echoStyle = screen::kPlain;  // the colours typed characters are shown in
  bool autoEnter = false;                        // return as soon as maxLen characters are there
  std::string prompt;                            // colour-coded, shown first
  // The prompt's colours and place (row and column 0: at the output position).
  screen::TextStyle promptStyle = screen::kPlain;
  bool echo = true;  // typed characters are shown on both screens
  // false: the line ends without moving to a new line (the press-ENTER prompt)
  bool newLineAfter = true;
};

// How a line from ReadInputLine ended.
enum class LineEnd {
  kEnter,        // ENTER, or a full line with autoEnter
  kSysopEscape,  // the sysop's ESC in a chat: at once, without the new line or the typed row
};
struct LineRead {
  std::string text;
  LineEnd end = LineEnd::kEnter;
};

// Reads one line from either keyboard and returns it with how it ended.
LineRead ReadInputLine(Call& call, const LineInput& input);
// ReadInputLine's text.
std::string InputLine(Call& call, const LineInput& input);
// " Press (ENTER) to Continue " and one key from either side.
void PressEnter(Call& call);
// One pass of the keyboard time-out, time-limit and idle-refresh checks.
void CheckIdleAndTime(Call& call);
// The keyboard time-out and the time limit alone, for waits that are not for the caller (a
// lock another node holds): each ends the call with its message, the drop file written back.
// Nothing happens once the call is ending.
void CheckCallLimits(Call& call);
// The carrier-loss handler; never returns.
[[noreturn]] void OnCarrierLost(Call& call);
// A key's code: the first byte plus 256 times the second (F1, 0 and 3Bh, is 3B00h).
std::int32_t KeyCode(std::string_view key);
// Seconds since midnight of the clock.
std::int32_t SecondsOfDay(Call& call);

// What InputLine's wait looks at to know when it must wake with nobody typing.
struct DueTimes {
  int secondOfDay = 0;
  int millisecond = 0;
  int idleSeconds = 0;    // since the last accepted key
  int idleLimit = 300;    // the keyboard time-out in seconds
  bool remote = false;    // the idle refresh runs in a remote call only
  int pendingKeyMs = -1;  // a half-read key sequence must be decided; -1 none
  bool outputHeld = false;
};
// Milliseconds until the next of: the :00/:30 status refresh, the keyboard time-out, the next
// idle-refresh window (the next pass inside one), the key decision, a look at held output.
int NextDueMs(const DueTimes& due);

}  // namespace doorkit
