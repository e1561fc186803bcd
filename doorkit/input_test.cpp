// Caller input and the time checks, with a scripted caller on a socketpair, a scripted sysop
// keyboard and a settable clock.
#include "doorkit/input.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>

#include "doorkit/door_test_call.h"
#include "doorkit/port.h"
#include "doorkit/status_line.h"
#include "platform/system/signals.h"
#include "platform/video/ansi_driver.h"
#include "screen/show_text.h"

namespace doorkit {
namespace {

using testing::DoorCall;

class Input : public ::testing::Test {
 protected:
  Input() {
    door.StartUp();
    door.call.caller.ansiFlag = -1;
    // The caller types the next chunk each time the door goes to sleep for input.
    door.machine.clock.onWait = [this] {
      if (!chunks.empty()) {
        door.line.Type(chunks.front());
        chunks.pop_front();
      }
    };
  }

  LineInput Line(int maxLen, int autoEnter = 0) {
    LineInput in;
    in.maxLen = maxLen;
    in.autoEnter = autoEnter == 1;
    in.echoStyle = screen::Text(screen::kLightCyan, screen::kRed);
    return in;
  }
  std::string Read(const LineInput& in) { return InputLine(door.call, in); }

  DoorCall door;
  std::deque<std::string> chunks;
};

TEST_F(Input, EnterAloneGivesAnEmptyLineAndANewLine) {
  door.Sent();
  door.call.display.cursorRow = 5;
  chunks = {"\r"};
  EXPECT_EQ(Read(Line(10)), "");
  EXPECT_EQ(door.call.display.cursorRow, 6);
  EXPECT_NE(door.Sent().find("\r\n"), std::string::npos);
}

TEST_F(Input, LineLengthRules) {
  struct Case {
    const char* name;
    std::string typed;
    int maxLen;
    int autoEnter;
    std::string expected;
    bool bell;
  };
  const Case cases[] = {
      {"one key returns at once", "xyz", 1, 1, "x", false},
      {"a third key only rings", "abc\r", 2, 0, "ab", true},
      {"no limit", "hello world\r", 0, 0, "hello world", false},
      // Today's terminals: DEL is their Backspace, and their cursor and function keys are
      // escape sequences that must leave the line as it was.
      {"DEL erases",
       "ab\x7F\x7F\x7F"
       "c\r",
       5, 0, "c", false},
      {"xterm and VT100 cursor keys change nothing", "x\x1B[A\x1B[D\x1BOB\x1BOC\x1B[1;5C\r", 5, 0,
       "x", false},
      {"function keys change nothing", "\x1BOP\x1B[15~\x1B[24~\x1B[[Ay\x1B[2~\r", 5, 0, "y", false},
      {"a lone ESC is dropped",
       "a\x1B"
       "b\x1B\r",
       5, 0, "ab", false},
      {"control bytes are ignored", "a\x01\x02\tb\r", 5, 0, "ab", false},
      {"bytes above 127 are ignored", "a\xE9\xC4z\r", 5, 0, "az", false},
      {"backspace erases", "abc\b\bd\r", 5, 0, "ad", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door.Sent();
    door.sent.clear();
    door.line.Received();
    chunks = {c.typed};
    EXPECT_EQ(Read(Line(c.maxLen, c.autoEnter)), c.expected);
    EXPECT_EQ(door.Sent().find('\a') != std::string::npos, c.bell);
    door.line.Received();  // whatever the autoEnter case left unread
    chunks.clear();
    door.call.machine.port.FlushInput();
  }
}

TEST_F(Input, TheLocalKeyWinsOverTheCallersByteOfTheSamePass) {
  door.machine.console.PushKey("L");
  door.line.Type("R");
  chunks = {"\r"};
  EXPECT_EQ(Read(Line(5)), "L");
}

TEST_F(Input, BackspaceOnAnEmptyFirstRowDoesNothing) {
  door.Sent();
  door.sent.clear();
  chunks = {"\b\b\r"};
  EXPECT_EQ(Read(Line(5)), "");
  EXPECT_EQ(door.Sent().find("\b \b"), std::string::npos);
}

TEST_F(Input, WordWrapMovesTheLastWordToTheNextRowOnBothScreens) {
  Call& call = door.call;
  call.display.cursorRow = 3;
  call.display.cursorCol = 1;
  door.Sent();
  door.sent.clear();
  std::string typed;
  for (int i = 0; i < 15; ++i) typed += "word ";  // 75 columns
  typed += "tailing";                             // reaches column 80 at "tail"
  chunks = {typed + "\r"};
  EXPECT_EQ(Read(Line(0)), typed);

  platform::TextScreen remote;
  remote.SetWindow(1, 23);
  platform::AnsiDriver terminal(remote);
  terminal.Write(door.Sent());
  for (const platform::TextScreen* screen : {&remote, &door.machine.console.Screen()}) {
    EXPECT_EQ(screen->RowText(3).substr(0, 80), typed.substr(0, 75) + std::string(5, ' '));
    EXPECT_EQ(screen->RowText(4).substr(0, 7), "tailing");
  }
}

TEST_F(Input, BackspaceAtTheStartOfAWrappedRowReturnsToTheRowAbove) {
  Call& call = door.call;
  call.display.cursorRow = 3;
  call.display.cursorCol = 1;
  std::string typed;
  for (int i = 0; i < 15; ++i) typed += "word ";
  typed += "tail";
  // "tail" wraps; four backspaces empty the new row, the fifth goes back up unerased.
  chunks = {typed + "\b\b\b\b\bX\r"};
  EXPECT_EQ(Read(Line(0)), typed.substr(0, 75) + "X");
  EXPECT_EQ(door.Row(3).substr(0, 76), typed.substr(0, 75) + "X");
}

TEST_F(Input, KeyboardTimeOutEndsTheCallAfter300Seconds) {
  door.Sent();
  const std::int32_t start = SecondsOfDay(door.call);
  const int code = door.RunToEnd([&] { Read(Line(5)); });
  EXPECT_EQ(code, 0);
  const std::int32_t waited = SecondsOfDay(door.call) - start;
  EXPECT_GE(waited, 301);
  EXPECT_LE(waited, 306);  // 301 s idle, then the message's 3-second pause
  EXPECT_NE(door.Sent().find("Keyboard timeout after 5.0 minutes . . .\x1B[0m\a"),
            std::string::npos);
  // The end of call wrote DOOR.SYS back with the minutes left.
  const std::vector<std::string> written =
      platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[18], "55");
}

TEST_F(Input, IdleCallerGetsThePortRefreshedWithoutNoticing) {
  const int opensBefore = door.port.opens;
  // Silent for 52 seconds, then a key.
  const std::int64_t start = door.machine.clock.MonotonicMs();
  door.machine.clock.onWait = [&] {
    if (door.machine.clock.MonotonicMs() - start >= 60'000 && chunks.empty()) {
      chunks.push_back("done");
      door.line.Type("k\r");
    }
  };
  EXPECT_EQ(Read(Line(5)), "k");
  // The 50-55 second window sees the port given back and taken again, up to three times.
  EXPECT_GE(door.port.opens - opensBefore, 1);
  EXPECT_LE(door.port.opens - opensBefore, 3);
  EXPECT_EQ(door.port.closes, door.port.opens - 1);
  EXPECT_FALSE(door.machine.port.CarrierLost());
}

TEST_F(Input, TheIdleRefreshRunsInsideItsWindowsBothEndsIncluded) {
  const struct {
    int idle;
    bool refreshed;
  } kCases[] = {{49, false},  {50, true},  {55, true},  {56, false},
                {109, false}, {110, true}, {115, true}, {116, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.idle);
    door.call.door.lastActivity = SecondsOfDay(door.call) - c.idle;
    const int opensBefore = door.port.opens;
    CheckIdleAndTime(door.call);
    EXPECT_EQ(door.port.opens - opensBefore, c.refreshed ? 1 : 0);
    EXPECT_TRUE(door.machine.port.IsOpen());
  }
}

// A key typed while the refresh has the port given back is taken and echoed at once, not when
// the refresh's pause would have ended.
TEST_F(Input, AKeyTypedDuringTheIdleRefreshIsEchoedAtOnce) {
  enum class Side { kCaller, kSysop };
  for (const Side side : {Side::kCaller, Side::kSysop}) {
    SCOPED_TRACE(side == Side::kCaller ? "the caller types" : "the sysop types");
    door.Sent();
    door.sent.clear();
    std::int64_t typedAt = -1;
    std::int64_t echoedAt = -1;
    door.machine.clock.onWait = [&] {
      if (typedAt < 0 && !door.machine.port.IsOpen()) {
        typedAt = door.machine.clock.MonotonicMs();
        if (side == Side::kCaller) {
          door.line.Type("q");
        } else {
          door.machine.console.PushKey("q");
        }
      } else if (typedAt >= 0 && echoedAt < 0 && door.Sent().find('q') != std::string::npos) {
        echoedAt = door.machine.clock.MonotonicMs();
        door.line.Type("\r");
      }
    };
    EXPECT_EQ(Read(Line(5)), "q");
    ASSERT_GE(typedAt, 0) << "no refresh ran";
    ASSERT_GE(echoedAt, 0) << "the key was not echoed";
    EXPECT_LT(echoedAt - typedAt, 50);
    EXPECT_TRUE(door.machine.port.IsOpen());
    EXPECT_FALSE(door.machine.port.CarrierLost());
  }
}

TEST(KeyboardTimeOut, ALimitBelowSixtySecondsIsReplacedBy300) {
  const struct {
    int limit;
    int idle;
    bool ends;
    int limitAfter;
  } kCases[] = {{59, 61, false, 300},
                {0, 299, false, 300},
                {60, 60, false, 60},
                {60, 61, true, 60},
                {59, 301, true, 300}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.limit) + " s limit, " + std::to_string(c.idle) + " s idle");
    DoorCall door;
    door.StartUp("LOCAL");
    door.call.door.idleLimit = static_cast<std::int16_t>(c.limit);
    door.call.door.lastActivity = SecondsOfDay(door.call) - c.idle;
    if (c.ends) {
      EXPECT_EQ(door.RunToEnd([&] { CheckIdleAndTime(door.call); }), 0);
    } else {
      CheckIdleAndTime(door.call);
    }
    EXPECT_EQ(door.call.door.idleLimit, c.limitAfter);
  }
}

TEST_F(Input, TimeExpiredEndsTheCall) {
  door.call.door.minutesLeft = 1;
  const int code = door.RunToEnd([&] { Read(Line(5)); });
  EXPECT_EQ(code, 0);
  EXPECT_NE(door.Sent().find("Sorry, but your time has expired!"), std::string::npos);
}

TEST_F(Input, CarrierLossEndsTheCallAndWritesTheDropFileBack) {
  door.machine.files.WriteAll("DOOR.SYS", "stale\r\n");
  door.machine.clock.onWait = [&] { door.line.HangUp(); };
  const int code = door.RunToEnd([&] { Read(Line(5)); });
  EXPECT_EQ(code, 0);
  const std::vector<std::string> written =
      platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[9], "JOHN DOE");
  EXPECT_NE(door.Row(10).find("Carrier lost ... Loading The Test BBS"), std::string::npos);
}

// Another process holds a lock the door needs: the caller's time limit and the keyboard
// time-out still end the call, with their messages and the drop file written back.
TEST(LockWait, TheTimeLimitAndTheTimeOutStillEndTheCall) {
  struct Case {
    int minutesAllowed;
    const char* message;
    int fromSeconds;  // when the call may end, counted from the start of the wait
    int toSeconds;
  };
  const Case cases[] = {
      {3, "Sorry, but your time has expired!", 60, 120},
      {60, "Keyboard timeout after 5.0 minutes . . .", 301, 306},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DoorCall door;
    door.StartUp();
    door.call.caller.minutesAllowed = static_cast<std::int16_t>(c.minutesAllowed);
    DrawStatusLine(door.call);
    door.Sent();

    int go[2];
    int held[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      ::close(go[0]);
      ::close(held[1]);
      const int fd = ::open("NOSC.LCK", O_RDWR | O_CREAT, 0644);
      struct flock whole = {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      char byte = 0;
      if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0 || ::write(go[1], "g", 1) != 1) ::_exit(1);
      (void)::read(held[0], &byte, 1);  // until the test lets go
      ::_exit(0);
    }
    ::close(go[1]);
    ::close(held[0]);
    char byte = 0;
    ASSERT_EQ(::read(go[0], &byte, 1), 1);
    ::close(go[0]);

    // Without the limits the wait would go on for ever: a hang-up after an hour ends it.
    const std::int64_t start = door.machine.clock.MonotonicMs();
    door.machine.clock.onWait = [&] {
      if (door.machine.clock.MonotonicMs() - start > 3'600'000) door.machine.hangup.raised = true;
    };
    EXPECT_EQ(
        door.RunToEnd([&] { door.machine.files.Lock("NOSC.LCK", CarrierWatchingWait(door.call)); }),
        0);
    ::close(held[1]);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);

    const std::int64_t waited = (door.machine.clock.MonotonicMs() - start) / 1000;
    EXPECT_GE(waited, c.fromSeconds);
    EXPECT_LE(waited, c.toSeconds);
    EXPECT_NE(door.Sent().find(c.message), std::string::npos) << door.sent;
    EXPECT_NE(door.sent.find("Thank you for using"), std::string::npos) << "the farewell";
    const std::vector<std::string> written =
        platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[9], "JOHN DOE");
  }
}

TEST_F(Input, StatusRefreshRecomputesTheTimeLeftTwiceAMinute) {
  // The start-up took the clock at 14:05:09 with 60 minutes allowed; twelve minutes on, the
  // refresh at 14:17:30 finds 48 left.
  door.machine.clock.AdvanceSeconds(12 * 60);
  const std::int64_t start = door.machine.clock.MonotonicMs();
  door.machine.clock.onWait = [&] {
    if (door.machine.clock.MonotonicMs() - start >= 21'000 && chunks.empty()) {
      chunks.push_back("done");
      door.line.Type("\r");
    }
  };
  Read(Line(5));
  EXPECT_EQ(door.call.door.minutesLeft, 48);
}

TEST_F(Input, PastTwentyWrappedRowsTheLineStopsWrappingAndKeepsEveryCharacter) {
  Call& call = door.call;
  screen::ClearLocal(call.display);
  call.display.cursorRow = 1;
  call.display.cursorCol = 1;
  door.Sent();
  door.sent.clear();
  // On every row the 16th "word" reaches column 79 and is carried to the next row, so each
  // wrapped row keeps 15 words: 20 wrapped rows take 300 words, the rest stays on row 21.
  std::string typed;
  for (int i = 0; i < 480; ++i) {
    chunks.push_back("word ");
    typed += "word ";
  }
  chunks.push_back("end");
  typed += "end";
  chunks.push_back("\r");
  int widestDoor = 0;
  int widestLocal = 0;
  door.machine.clock.onWait = [&] {
    widestDoor = std::max<int>(widestDoor, call.display.cursorCol);
    widestLocal = std::max(widestLocal, door.machine.console.Screen().CursorCol());
    door.Sent();  // the caller reads what the door echoed, so the door's sends never stall
    if (!chunks.empty()) {
      door.line.Type(chunks.front());
      chunks.pop_front();
    }
  };
  EXPECT_EQ(Read(Line(0)), typed);
  EXPECT_LE(widestDoor, 80);
  EXPECT_LE(widestLocal, 80);
  EXPECT_EQ(call.display.cursorRow, 22) << "21 rows and the closing new line";

  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "word ";
  platform::TextScreen remote;
  remote.SetWindow(1, 23);
  platform::AnsiDriver terminal(remote);
  terminal.Write(door.Sent());
  for (const platform::TextScreen* screen : {&remote, &door.machine.console.Screen()}) {
    for (int row = 1; row <= 20; ++row) {
      EXPECT_EQ(screen->RowText(row).substr(0, 80), fifteen + std::string(5, ' ')) << row;
    }
    // Row 21 keeps its first 79 columns; every later character went to column 80.
    EXPECT_EQ(screen->RowText(21).substr(0, 80), (fifteen + "word ").substr(0, 79) + "d");
    EXPECT_EQ(screen->RowText(22).find_first_not_of(' '), std::string::npos);
  }
}

TEST(TimeLeft, TheMinutesTheSysopTookAreMissingFromTheDropFileWrittenBack) {
  struct Case {
    const char* name;
    int secondsBefore;  // idle before the line is asked for (the start-up ran at 14:05:09)
    int secondsAfter;   // until the caller hangs up
    const char* line19;
  };
  const Case cases[] = {
      // 60 allowed - 10 taken - 0 minutes in the door.
      {"hung up in the minute the door started", 0, 1, "50"},
      // The refresh at 14:06:00 counts one minute in the door: 60 - 10 - 1.
      {"hung up after the minute turned", 50, 2, "49"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;  // DOOR.SYS line 18 is 3600 seconds, line 19 is 60 minutes
    door.StartUp();
    EXPECT_EQ(door.call.door.minutesLeft, 60);
    // The sysop takes 10 minutes; the key handling redraws the status line.
    door.call.door.timeAdjust = 10;
    DrawStatusLine(door.call);
    door.machine.clock.AdvanceSeconds(c.secondsBefore);
    const std::int64_t start = door.machine.clock.MonotonicMs();
    door.machine.clock.onWait = [&] {
      if (door.line.caller() >= 0 &&
          door.machine.clock.MonotonicMs() - start >= c.secondsAfter * 1000) {
        door.line.HangUp();
      }
    };
    EXPECT_EQ(door.RunToEnd([&] {
      LineInput in;
      in.maxLen = 5;
      InputLine(door.call, in);
    }),
              0);
    const std::vector<std::string> written =
        platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[17], "3600") << "the seconds read are written as read";
    EXPECT_EQ(written[18], c.line19);
    EXPECT_FALSE(door.machine.files.Exists("PORTIX.ERR"));
  }
}

TEST(PressEnter, PromptWaitsForOneKeyAndPutsTheCursorBack) {
  const std::string clear23 =
      "\x1B[23;1f\x1B[1;37;40m\x1B[0m\x1B[1;37;40m\x1B[0K"
      "\x1B[23;1f\x1B[1;37;40m\x1B[0m";
  const std::string ansiPrompt =
      "\x1B[23;26f\x1B[1;31;40m Press (\x1B[0m\x1B[1;37;40m\x1B[5;37;40mENTER\x1B[0m"
      "\x1B[1;31;40m) to Continue \x1B[0m\x1B[23;53f\x1B[1;36;40m\x1B[0m";
  struct Case {
    const char* name;
    const char* commandLine;
    int ansi;
    std::string sent;  // to the caller, who answers with one key
    int row, col;      // the output position afterwards
  };
  const Case cases[] = {
      {"ansi", "nosc1.cfg /FD", -1, clear23 + ansiPrompt + clear23, 23, 1},
      {"plain", "nosc1.cfg /FD", 0,
       "\x1B[1;37;40m\x1B[0K" + std::string(27, ' ') + " Press (ENTER) to Continue \r\n\r\n", 23,
       1},
      {"local", "LOCAL", -1, "", 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.StartUp(c.commandLine);
    door.call.caller.ansiFlag = static_cast<std::int16_t>(c.ansi);
    door.call.display.cursorRow = 10;
    door.call.display.cursorCol = 5;
    door.line.Received();
    door.line.Type("x");
    door.machine.console.PushKey("x");
    PressEnter(door.call);
    EXPECT_EQ(door.Received(), c.sent);
    EXPECT_EQ(door.call.display.cursorRow, c.row);
    EXPECT_EQ(door.call.display.cursorCol, c.col);
    // Only the prompt's own key goes without a new line: the next line read gets it again.
    door.call.display.cursorCol = 5;
    door.line.Type("\r");
    door.machine.console.PushKey("\r");
    InputLine(door.call, LineInput{});
    EXPECT_EQ(door.call.display.cursorCol, 1);
    if (c.ansi == -1) {
      EXPECT_EQ(door.Row(23).find_first_not_of(' '), std::string::npos) << "prompt cleared";
    }
  }
}

TEST(Signals, HangupOrTerminateEndsEvenALocalCall) {
  DoorCall door;
  door.StartUp("LOCAL");
  door.machine.clock.onWait = [&] { door.machine.hangup.raised = true; };
  const int code = door.RunToEnd([&] {
    LineInput in;
    in.maxLen = 5;
    InputLine(door.call, in);
  });
  EXPECT_EQ(code, 0);
  bool returned = false;
  for (int row = 1; row <= 23; ++row)
    returned |= door.Row(row).rfind("Returning you to DOS", 0) == 0;
  EXPECT_TRUE(returned);
}

TEST(KeyCode, FirstBytePlus256TimesTheSecond) {
  EXPECT_EQ(KeyCode("A"), 65);
  EXPECT_EQ(KeyCode(std::string("\0;", 2)), 0x3B00);
  EXPECT_EQ(KeyCode(std::string("\0G", 2)), 0x4700);
  EXPECT_EQ(KeyCode(""), 0);
}

}  // namespace
}  // namespace doorkit

namespace doorkit {
namespace {

TEST(NextDueMs, WakesForWhatIsDueNextOnly) {
  struct Case {
    const char* name;
    DueTimes due;
    int ms;
  };
  // 14:05:09.000 is second 50709; 14:05:29.400 is 50729 and 400 ms.
  const Case cases[] = {
      {"the :30 refresh", {50709, 0, 0, 300, false, -1, false}, 21'005},
      {"the :30 refresh, part of a second gone", {50729, 400, 20, 300, false, -1, false}, 605},
      {"just after a :00", {50730, 5, 0, 300, false, -1, false}, 30'000},
      {"the time-out before the refresh", {50711, 0, 290, 300, false, -1, false}, 11'005},
      {"the time-out, idle past it", {50711, 0, 320, 300, false, -1, false}, 0},
      {"a longer time-out set", {50709, 0, 290, 600, false, -1, false}, 21'005},
      {"the refresh window ahead", {50709, 0, 40, 300, true, -1, false}, 10'005},
      {"inside the window", {50709, 0, 52, 300, true, -1, false}, 100},
      {"a second before the first window", {50711, 0, 49, 300, true, -1, false}, 1005},
      {"the first window's first second", {50711, 0, 50, 300, true, -1, false}, 100},
      {"the first window's last second", {50711, 0, 55, 300, true, -1, false}, 100},
      {"a second after the first window", {50711, 0, 56, 300, true, -1, false}, 19'005},
      {"a second before the second window", {50711, 0, 109, 300, true, -1, false}, 1005},
      {"the second window's first second", {50711, 0, 110, 300, true, -1, false}, 100},
      {"the second window's last second", {50711, 0, 115, 300, true, -1, false}, 100},
      {"a second after the second window", {50711, 0, 116, 300, true, -1, false}, 19'005},
      {"between the windows", {50711, 0, 90, 300, true, -1, false}, 19'005},
      {"past both windows", {50711, 0, 200, 300, true, -1, false}, 19'005},
      {"no window in a local call", {50709, 0, 40, 300, false, -1, false}, 21'005},
      {"a half-read key", {50709, 0, 0, 300, false, 50, false}, 50},
      {"held output", {50709, 0, 0, 300, false, -1, true}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextDueMs(c.due), c.ms);
  }
}

// Idle at a prompt until the keyboard time-out: the door wakes for the status refreshes and the
// port's idle refreshes, not ten times a second.
TEST(IdleWakeUps, AFewAMinuteAtAPrompt) {
  testing::DoorCall door;
  door.StartUp();
  const int before = door.machine.clock.WaitCalls();
  const int givenBefore = door.machine.memory.given;
  EXPECT_EQ(door.RunToEnd([&] { InputLine(door.call, LineInput{}); }), 0);
  const int waits = door.machine.clock.WaitCalls() - before;
  // 301 seconds: ten :00/:30 refreshes, six idle refreshes with their pauses, the time-out's
  // own pause; one wake-up a second would be 301.
  EXPECT_LE(waits, 40) << waits << " waits";
  // Freed memory goes back as the prompt first settles to a long sleep, not at every wake-up.
  EXPECT_EQ(door.machine.memory.given - givenBefore, 1);
}

// A caller whose output cannot go (they stopped reading, or sent XOFF and nothing after it)
// does not hold the node: the console is served, and the time limit ends the call on time with
// the drop file written back and the farewell given up.
TEST(HeldOutput, TheDoorKeepsServingAndTheTimeLimitEndsTheCall) {
  enum class Hold { kStopsReading, kXoff };
  for (Hold hold : {Hold::kStopsReading, Hold::kXoff}) {
    SCOPED_TRACE(hold == Hold::kXoff ? "XOFF" : "stops reading");
    testing::DoorCall door;
    door.StartUp();
    door.call.caller.ansiFlag = -1;
    door.Sent();
    if (hold == Hold::kXoff) {
      door.line.Type("\x13");
      door.machine.port.BytesWaiting();  // the door's next look at the line sees it
    } else {
      const int small = 4096;
      ::setsockopt(door.line.door(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      ::setsockopt(door.line.caller(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    screen::ShowText(door.call.display, std::string(200'000, '#'), screen::kPlain);
    ASSERT_TRUE(door.machine.port.OutputHeld());
    // One minute allowed from 14:05: the refresh at 14:05:30 finds it below two.
    door.call.caller.minutesAllowed = 1;
    door.machine.console.PushKey("s");
    door.line.Type("c");  // the caller's key waits behind their output
    const int code = door.RunToEnd([&] {
      LineInput in;
      in.maxLen = 5;
      InputLine(door.call, in);
    });
    EXPECT_EQ(code, 0);
    const platform::LocalTime end = door.machine.clock.Now();
    EXPECT_EQ(end.hour * 60 + end.minute, 14 * 60 + 5) << "ended at " << platform::ClockText(end);
    EXPECT_GE(end.second, 30) << "ended at " << platform::ClockText(end);
    EXPECT_LE(end.second, 32) << "ended at " << platform::ClockText(end);
    bool sysopKey = false;
    bool expired = false;
    for (int row = 1; row <= 23; ++row) {
      sysopKey |= door.Row(row).find("s") != std::string::npos;
      expired |= door.Row(row).find("Sorry, but your time has expired!") != std::string::npos;
    }
    EXPECT_TRUE(sysopKey) << "the sysop's key was not echoed";
    EXPECT_TRUE(expired) << "the console did not show the end";
    const std::vector<std::string> written =
        platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[18], "1");
  }
}

}  // namespace
}  // namespace doorkit
