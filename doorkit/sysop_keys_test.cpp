// The sysop's keys, pressed on a scripted local keyboard during a remote DOOR.SYS call with a
// settable clock; the caller on a socketpair.
#include "doorkit/sysop_keys.h"

#include <gtest/gtest.h>

#include <limits>

#include "doorkit/input.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_test_script.h"
#include "platform/testing/golden_screen.h"
#include "screen/show_text.h"

namespace doorkit {
namespace {

using testing::Key;
using testing::Script;

class SysopKeys : public ::testing::Test {
 protected:
  SysopKeys() {
    door.StartUp();
    door.call.caller.ansiFlag = -1;
  }

  // The sysop presses `keys` at a prompt, then the caller ends the line with ENTER.
  std::string AtPrompt(std::initializer_list<std::string> keys) {
    Script script(door);
    for (const std::string& key : keys) script.Local(key);
    // The sysop's keys leave the line open, so without this ENTER the read would wait on.
    script.Caller("\r");
    return InputLine(door.call, LineInput{});
  }
  // Columns 70 to 73 of row 25: the minutes left.
  std::string MinutesShown() { return door.Row(25).substr(69, 4); }
  std::vector<std::string> DropFileLines() {
    return platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
  }

  testing::DoorCall door;
};

TEST_F(SysopKeys, UpThreeTimesGivesFifteenMinutesAtOnce) {
  EXPECT_EQ(MinutesShown(), "  60");
  AtPrompt({Key(testing::kUp), Key(testing::kUp), Key(testing::kUp)});
  // Each Up adds -5 to timeAdjust, which counts time taken: 60 - (-15) = 75 minutes. GiveTime
  // redraws the status line itself, so the new figure need not wait for the periodic refresh.
  EXPECT_EQ(door.call.door.timeAdjust, -15);
  EXPECT_EQ(MinutesShown(), "  75");
  EXPECT_LT(door.machine.clock.Now().second, 30) << "before the next refresh of the status line";
}

TEST_F(SysopKeys, DownUntilTheTimeExpiresEndsTheCallAndWritesTheDropFileBack) {
  Script script(door);
  // Twelve presses of 5 use up the 60 minutes and the call ends there, so 20 - 12 = 8 keys stay in
  // the script.
  for (int i = 0; i < 20; ++i) script.Local(Key(testing::kDown));
  const int code = door.RunToEnd([&] { InputLine(door.call, LineInput{}); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(script.StepsLeft(), 8u) << "the twelfth press leaves 0 minutes";
  EXPECT_EQ(door.call.door.timeAdjust, 60);
  EXPECT_NE(door.Sent().find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_NE(door.Sent().find("Thank you for using"), std::string::npos);
  const std::vector<std::string> written = DropFileLines();
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[18], "0");
}

TEST_F(SysopKeys, F3F4AndF7ToggleTheirSwitchAndShowTheHelpLine) {
  struct Case {
    int scan;
    std::int16_t dropfiles::CallerRecord::*flag;
    int bracket;  // the column of the switch's Y or N on row 25
  };
  const Case cases[] = {{testing::kF3, &dropfiles::CallerRecord::printerOn, 12},
                        {testing::kF4, &dropfiles::CallerRecord::pageBell, 24},
                        {testing::kF7, &dropfiles::CallerRecord::callerAlarm, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bracket);
    const std::int16_t first = door.call.caller.*c.flag;
    // Toggle sends 0 to -1 and -1 to 0, so two presses come back to the first value when it is one
    // of these.
    ASSERT_EQ(first, 0);
    AtPrompt({Key(c.scan)});
    EXPECT_EQ(door.call.caller.*c.flag, -1);
    // ShowHelpLine sets helpLineShown to 0 before it toggles, so a switch key ends on the help
    // line whichever line was up.
    EXPECT_EQ(door.call.door.helpLineShown, 1);
    EXPECT_EQ(door.Row(25)[c.bracket - 1], 'Y');
    EXPECT_EQ(door.Row(24).substr(0, 20), "1  \x18 = Add Time     ");
    AtPrompt({Key(c.scan)});
    EXPECT_EQ(door.call.caller.*c.flag, first);
    EXPECT_EQ(door.call.door.helpLineShown, 1) << "still the help line";
    EXPECT_EQ(door.Row(25)[c.bracket - 1], 'N');
  }
  // HOME goes back to the status line; a second HOME to the help line again.
  AtPrompt({Key(testing::kHome)});
  // The loop left the help line up, which is why the first HOME brings the status line.
  EXPECT_EQ(door.Row(25).substr(59, 9), "HOME=Help");
  AtPrompt({Key(testing::kHome)});
  EXPECT_EQ(door.Row(25).substr(0, 10), "  F3=Print");
}

TEST_F(SysopKeys, TheSysopFlagKeysActInPcboardCallsOnly) {
  const std::string row24 = door.Row(24);
  // In a DOOR.SYS call ToggleSysopFlag returns before it touches the flag or redraws.
  AtPrompt({Key(testing::kAltX), Key(testing::kAltN)});
  EXPECT_EQ(door.call.caller.sysopFlag, "");
  EXPECT_EQ(door.Row(24), row24);

  door.call.caller.dropFileType = dropfiles::DropFileType::PcboardSys;
  door.call.caller.sysopFlag = " ";
  struct Step {
    int scan;
    const char* flag;
  };
  // Covers each mark switched on and off again, and each replacing the other at once without a
  // blank in between.
  const Step steps[] = {{testing::kAltX, "X"}, {testing::kAltX, " "}, {testing::kAltN, "N"},
                        {testing::kAltX, "X"}, {testing::kAltN, "N"}, {testing::kAltN, " "}};
  for (const Step& step : steps) {
    AtPrompt({Key(step.scan)});
    EXPECT_EQ(door.call.caller.sysopFlag, step.flag);
    const platform::Cell shown = door.machine.console.Screen().At(24, 74);
    EXPECT_EQ(shown.ch, static_cast<std::uint8_t>(step.flag[0]));
    // 0x80 is the blink, 0x70 the light grey background and 0 the black character.
    EXPECT_EQ(shown.attr, 0xF0) << "blinking black on grey";
  }
}

TEST_F(SysopKeys, LeftAndRightChangeTheSecurityLevel) {
  AtPrompt({Key(testing::kRight), Key(testing::kRight), Key(testing::kLeft)});
  EXPECT_EQ(door.call.caller.securityLevel, 111);
  EXPECT_EQ(door.Row(25).substr(14, 11), "Sec(3)=111 ");
}

// PCBoard's user record holds the level in one byte: in the calls that write it back there, a
// key that would leave 0 to 255 rings the bell and changes nothing. Other calls keep their
// 32 bits.
TEST_F(SysopKeys, TheLevelKeysKeepToWhatTheDropFileCanStore) {
  using dropfiles::DropFileType;
  // The 300 rows start above what a byte holds. ChangeLevel refuses a step only when it leads
  // further out, so Left goes to 299 without a bell while Right is refused and stays at 300.
  // DOOR.SYS levels are not bound to a byte and pass both limits, to -1 and to 256.
  const struct {
    const char* name;
    DropFileType type;
    std::int32_t level;
    int scan;
    std::int32_t levelAfter;
    int bells;
  } kCases[] = {
      {"PCBOARD.SYS, Left at 0", DropFileType::PcboardSys, 0, testing::kLeft, 0, 1},
      {"PCBOARD.SYS, Left at 1", DropFileType::PcboardSys, 1, testing::kLeft, 0, 0},
      {"PCBOARD.SYS, Right at 255", DropFileType::PcboardSys, 255, testing::kRight, 255, 1},
      {"PCBOARD.SYS, Right at 254", DropFileType::PcboardSys, 254, testing::kRight, 255, 0},
      {"USERS.SYS, Left at 0", DropFileType::UsersSys, 0, testing::kLeft, 0, 1},
      {"USERS.SYS, Right at 255", DropFileType::UsersSys, 255, testing::kRight, 255, 1},
      {"USERS.SYS read as 300, Left goes toward 255", DropFileType::UsersSys, 300, testing::kLeft,
       299, 0},
      {"USERS.SYS read as 300, Right", DropFileType::UsersSys, 300, testing::kRight, 300, 1},
      {"DOOR.SYS, Left at 0", DropFileType::DoorSys, 0, testing::kLeft, -1, 0},
      {"DOOR.SYS, Right at 255", DropFileType::DoorSys, 255, testing::kRight, 256, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    door.call.caller.dropFileType = c.type;
    door.call.caller.securityLevel = c.level;
    DrawStatusLine(door.call);
    // Empties the bell count, so that the check below sees this key's bell and not an earlier
    // case's.
    door.machine.console.Screen().TakeBells();
    // Cursor keys give a 0 byte and then the scan code, and the key code is first byte + 256 x
    // second: Left, 0x4B, becomes 0x4B00. False means the prompt goes on with its line.
    EXPECT_FALSE(HandleSysopKey(door.call, c.scan * 256));
    EXPECT_EQ(door.call.caller.securityLevel, c.levelAfter);
    EXPECT_EQ(door.machine.console.Screen().TakeBells(), c.bells);
    // The closing space keeps a shorter level from matching the start of a longer one, 25 against
    // 255 for example.
    const std::string sec = "Sec(" + std::to_string(static_cast<int>(c.type)) +
                            ")=" + std::to_string(c.levelAfter) + " ";
    EXPECT_EQ(door.Row(25).substr(14, sec.size()), sec);
  }
  EXPECT_EQ(door.Sent().find('\a'), std::string::npos) << "the caller hears no bell";
}

TEST_F(SysopKeys, TimeAndLevelStayWithinTheirFieldsHoweverOftenAKeyIsPressed) {
  {
    Script script(door);
    for (int i = 0; i < 1000; ++i) script.Local(Key(testing::kUp));
    script.Caller("\r");
    InputLine(door.call, LineInput{});
  }
  EXPECT_EQ(door.call.door.timeAdjust, -5000);
  // A thousand presses take the door a minute and a half to read.
  EXPECT_EQ(door.call.door.minutesLeft, 5060 - door.call.door.minutesInDoor);
  EXPECT_EQ(MinutesShown(), std::to_string(door.call.door.minutesLeft));

  struct Case {
    const char* name;
    int scan;
    std::int16_t timeAdjust;
    std::int32_t level;
    std::int16_t timeAfter;
    std::int32_t levelAfter;
  };
  constexpr std::int16_t kMin16 = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t kMax16 = std::numeric_limits<std::int16_t>::max();
  constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
  // With 5 minutes a press, -32766 - 5 = -32771 is held at -32768, and 32765 + 5 = 32770 at 32767.
  // The level rows run as a DOOR.SYS call, where ChangeLevel adds in 64 bits before clamping, so a
  // step at the 32-bit limit does not overflow.
  const Case cases[] = {
      {"time given up to the bottom of 16 bits", testing::kUp, kMin16 + 2, 0, kMin16, 0},
      {"time given at the bottom", testing::kUp, kMin16, 0, kMin16, 0},
      {"time taken up to the top of 16 bits", testing::kDown, kMax16 - 2, 0, kMax16, 0},
      {"level raised at the top of 32 bits", testing::kRight, 0, kMax32, 0, kMax32},
      {"level lowered at the bottom of 32 bits", testing::kLeft, 0, kMin32, 0, kMin32},
      {"level lowered below 0", testing::kLeft, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door.call.door.timeAdjust = c.timeAdjust;
    door.call.caller.securityLevel = c.level;
    EXPECT_FALSE(HandleSysopKey(door.call, c.scan * 256));
    EXPECT_EQ(door.call.door.timeAdjust, c.timeAfter);
    EXPECT_EQ(door.call.caller.securityLevel, c.levelAfter);
    // The top of timeAdjust takes far more than the 60 minutes there are; the minutes left are
    // held at 0 instead of going negative. The key still returns, as it does not end the call
    // itself.
    EXPECT_GE(door.call.door.minutesLeft, 0);
  }
  door.call.door.timeAdjust = kMin16;
  // Recomputes the minutes left: 60 + 32768 is past what the 16-bit field holds, so it stops at
  // 32767.
  DrawStatusLine(door.call);
  EXPECT_EQ(door.call.door.minutesLeft, kMax16);
  // Five digits need one column more to the left than MinutesShown reads, so the cut starts at
  // offset 68 and not 69.
  EXPECT_EQ(door.Row(25).substr(68, 5), "32767");
}

TEST_F(SysopKeys, F8DropsTheCallerWithTheFarewellAndTheDropFileWrittenBack) {
  Script script(door);
  script.Local(Key(testing::kUp)).Local(Key(testing::kF8));
  const int code = door.RunToEnd([&] { InputLine(door.call, LineInput{}); });
  EXPECT_EQ(code, 0);
  EXPECT_NE(door.Sent().find("Thank you for using"), std::string::npos);
  const std::vector<std::string> written = DropFileLines();
  ASSERT_EQ(written.size(), 52u);
  // The 60 minutes plus the 5 from Up: time the sysop gave goes back into the drop file.
  EXPECT_EQ(written[18], "65");
}

TEST_F(SysopKeys, F9TurnsTheLocalDisplayOffAndOnWithoutTheCallerNoticing) {
  screen::ShowText(door.call.display, "before", screen::kPlain.At(5, 1));
  AtPrompt({Key(testing::kF9)});
  EXPECT_EQ(door.call.caller.localDisplay, 0);
  const platform::TextScreen& local = door.machine.console.Screen();
  // All 25 rows, because ToggleLocalDisplay widens the window over the status rows before it
  // clears.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(door.Row(row), std::string(80, ' ')) << row;
  EXPECT_FALSE(local.CursorVisible());

  door.Sent();
  screen::ShowText(door.call.display, "while off", screen::kPlain.At(7, 1));
  EXPECT_NE(door.Sent().find("while off"), std::string::npos) << "the caller gets everything";
  EXPECT_EQ(door.Row(7), std::string(80, ' '));

  AtPrompt({Key(testing::kF9)});
  EXPECT_EQ(door.call.caller.localDisplay, -1);
  EXPECT_EQ(door.Row(25).substr(59, 9), "HOME=Help");
  // The second F9 fills rows 24 and 25 with black on light grey before DrawStatusLine writes on
  // them.
  EXPECT_EQ(local.At(24, 3).attr, 0x70);
  EXPECT_EQ(door.Row(7), std::string(80, ' ')) << "not repainted";
  EXPECT_TRUE(local.CursorVisible());
  screen::ShowText(door.call.display, "again", screen::kPlain.At(8, 1));
  EXPECT_EQ(door.Row(8).substr(0, 5), "again");
}

// What the sysop's side of the call holds.
struct SysopSide {
  dropfiles::CallerRecord caller;
  std::int16_t timeAdjust, helpLineShown, chatActive;
  std::string row24, row25;
  int shellRuns;
  bool operator==(const SysopSide&) const = default;
};

SysopSide SysopSideOf(testing::DoorCall& door) {
  // Filled by position, so the order here has to follow the members of SysopSide. The values are
  // copies, and later key presses do not alter a snapshot.
  return {door.call.caller,
          door.call.door.timeAdjust,
          door.call.door.helpLineShown,
          door.call.door.chatActive,
          door.Row(24),
          door.Row(25),
          door.machine.shell.runs};
}

TEST_F(SysopKeys, OtherKeysAndEscOutsideAChatDoNothing) {
  // With a PCBoard type the sysop flag keys are live, so a code wrongly taken for one of them
  // would show up.
  door.call.caller.dropFileType = dropfiles::DropFileType::PcboardSys;
  const SysopSide before = SysopSideOf(door);
  // F1, F2, F6, PgUp, End, PgDn, Ins, Del, Alt-A, ESC.
  for (int scan : {0x3B, 0x3C, 0x40, 0x49, 0x4F, 0x51, 0x52, 0x53, 0x1E}) {
    EXPECT_FALSE(HandleSysopKey(door.call, scan * 256)) << scan;
  }
  // ESC is an ordinary one-byte key, so its code is 27 and is not multiplied by 256. With no chat
  // active, EscapeKey returns false and the prompt goes on.
  EXPECT_FALSE(HandleSysopKey(door.call, 27));
  EXPECT_TRUE(SysopSideOf(door) == before);
}

TEST_F(SysopKeys, TheCallersBytesOfEveryKeyChangeNothingOnTheSysopsSide) {
  door.call.caller.dropFileType = dropfiles::DropFileType::PcboardSys;
  door.call.caller.sysopFlag = " ";
  DrawStatusLine(door.call);
  const SysopSide before = SysopSideOf(door);
  const char* sequences[] = {
      // xterm, VT220 and Linux console cursor and function keys
      "\x1B[A", "\x1B[B", "\x1B[C", "\x1B[D", "\x1B[H", "\x1B[1~", "\x1BOH", "\x1BOA", "\x1BOR",
      "\x1BOS", "\x1B[13~", "\x1B[14~", "\x1B[15~", "\x1B[18~", "\x1B[19~", "\x1B[20~", "\x1B[21~",
      "\x1B[[C", "\x1B[[D", "\x1B[[E",
      // ALT forms and a lone ESC
      "\x1Bx", "\x1Bn", "\x1BX", "\x1BN", "\x1B",
      // the PC's own extended codes, a NUL and the scan code
      "\x00H", "\x00P", "\x00K", "\x00M", "\x00G", "\x00=", "\x00>", "\x00?", "\x00\x41",
      "\x00\x42", "\x00\x43", "\x00\x44", "\x00-", "\x00\x31"};
  std::string bytes;
  for (const char* sequence : sequences) {
    // A NUL-led code is two bytes; the others end at their NUL.
    bytes += sequence[0] == '\0' ? std::string(sequence, 2) : std::string(sequence);
  }
  Script script(door);
  script.Caller(bytes).Caller("\r");
  const std::string line = InputLine(door.call, LineInput{});
  // Printable characters from the sequences do land in the line, while the ESC bytes are kept out.
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.find('\x1B'), std::string::npos);
  EXPECT_TRUE(SysopSideOf(door) == before);
  EXPECT_EQ(door.machine.console.Suspends(), 0);
}

TEST_F(SysopKeys, F5ShellsOutAndGivesTheCallerTheScreenBackWithoutChargingTheIdleTime) {
  screen::Display& display = door.call.display;
  screen::ShowText(display, "", screen::kPlain.At(1, 1));
  screen::ClearScreen(display, screen::kBlack);
  screen::ShowText(display, "Score: ", screen::Text(screen::kYellow, screen::kBlue).At(3, 10));
  screen::ShowText(display, "42", screen::Text(screen::kLightRed).Blinking());
  screen::ShowText(display, "Guess? ", screen::Text(screen::kLightCyan).At(20, 5));

  platform::TextScreen::Cells localBefore;
  platform::testing::CallerTerminal callerBefore;
  std::int16_t rowBefore = 0;
  std::int16_t colBefore = 0;
  // The scripted shell takes 600 seconds of the settable clock. ShellToDos sets lastActivity on
  // return, so this gap does not count as idle, but it does count against the 60 minutes: 60 - 10
  // = 50.
  door.machine.shell.onRun = [&] { door.machine.clock.AdvanceSeconds(600); };
  Script script(door);
  script.Caller("ab")
      .Do([&] {
        localBefore = door.machine.console.Screen().AllCells();
        callerBefore.Feed(door.Sent());
        rowBefore = display.cursorRow;
        colBefore = display.cursorCol;
      })
      .Local(Key(testing::kF5))
      .Local("\r")  // at "Press (ENTER) to Continue"
      .Caller("c\r");
  LineInput prompt;
  prompt.echoStyle = screen::Text(screen::kLightGreen);
  EXPECT_EQ(InputLine(door.call, prompt), "abc");

  EXPECT_EQ(door.machine.shell.runs, 1);
  EXPECT_NE(door.Sent().find("Sysop has exited to DOS ..."), std::string::npos);
  EXPECT_NE(door.Sent().find("I'm back. Thanks for waiting!"), std::string::npos);
  EXPECT_EQ(door.Sent().find("Keyboard timeout"), std::string::npos);
  EXPECT_EQ(door.call.door.minutesLeft, 50) << "the shell's ten minutes are charged";

  // After ENTER the caller's screen shows again what it showed before the shell, colours and
  // the half-typed "ab" included, and so does the local window.
  platform::testing::CallerTerminal callerAfter;
  callerAfter.Feed(door.Sent());
  const platform::TextScreen::Cells& localAfter = door.machine.console.Screen().AllCells();
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << col);
      // Cells are stored row after row from 0: row 20, column 14 is 19 x 80 + 13 = 1533.
      const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + (col - 1));
      if (row == 20 && col == 14) continue;  // the "c" typed after the repaint
      ASSERT_EQ(callerAfter.Screen().At(row, col), callerBefore.Screen().At(row, col));
      ASSERT_EQ(localAfter[i], localBefore[i]);
    }
  }
  EXPECT_EQ(door.Row(20).substr(4, 10), "Guess? abc");
  // 0x80 for the blink plus 0x0C for light red on black; the 7 characters of "Score: " from column
  // 10 put the 4 on column 17.
  EXPECT_EQ(callerAfter.Screen().At(3, 17).attr, 0x8C) << "the blinking 42";
  // The 7 characters of the prompt from column 5 and then "ab" put the cursor on column 14, where
  // the "c" went after the shell.
  EXPECT_EQ(rowBefore, 20);
  EXPECT_EQ(colBefore, 14);
}

// The caller hangs up, or the BBS stops the node, while the sysop is in the shell: the shell
// is told the call must end, and the call ends by the carrier-loss road at once, the drop
// file written back, without the "I'm back" screen and its wait for ENTER.
TEST_F(SysopKeys, AHangUpOrAStopSignalInTheShellEndsTheCall) {
  for (const bool hangUp : {true, false}) {
    SCOPED_TRACE(hangUp ? "caller hangs up" : "stop signal");
    testing::DoorCall call;
    call.StartUp();
    // One stale line makes the write-back visible: 52 lines afterwards can only come from the
    // call's end.
    call.machine.files.WriteAll("DOOR.SYS", "stale\r\n");
    // Runs while the shell is up, so the end condition passed to shell.Run is what notices the
    // change.
    call.machine.shell.onRun = [&] {
      // The two ends reach that condition by different tests: the port's lost carrier here, the
      // machine's hangup flag below.
      if (hangUp) {
        call.line.HangUp();
      } else {
        call.machine.hangup.raised = true;
      }
    };
    Script script(call);
    script.Local(Key(testing::kF5));
    EXPECT_EQ(call.RunToEnd([&] { InputLine(call.call, LineInput{}); }), 0);
    EXPECT_TRUE(call.machine.shell.endAsked);
    EXPECT_EQ(call.Sent().find("I'm back"), std::string::npos);
    EXPECT_NE(call.Row(10).find("Carrier lost ..."), std::string::npos);
    const std::vector<std::string> written =
        platform::SplitTextLines(call.machine.files.ReadAll("DOOR.SYS"));
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[9], "JOHN DOE");
  }
}

}  // namespace
}  // namespace doorkit
