// The sysop chat, started with F10 at a prompt of a remote DOOR.SYS call and played by a
// scripted sysop keyboard, the caller on a socketpair and a settable clock.
#include "doorkit/sysop_chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/input.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_test_script.h"
#include "platform/testing/golden_screen.h"
#include "screen/show_text.h"

namespace doorkit {
namespace {

using testing::Key;
using testing::Script;

// Plays sysop chats through InputLine and checks what both sides are left with: the chat rows on
// the console, the bytes the caller received, the minutes given back and the half-typed line. The
// fixture holds a started call with a prompt on row 10. A test queues sysop keys and caller bytes
// in a Script and then reads the prompt, which plays the steps in order, so the Script has to
// exist before the read. Do steps look at the console while the chat is still up, because that
// view is gone when the prompt returns.
constexpr const char* kEsc = "\x1B";

// The search resumes one character after the last hit, so overlapping matches count too: "aa" in
// "aaa" gives 2.
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

class SysopChat : public ::testing::Test {
 protected:
  SysopChat() {
    door.StartUp();
    door.call.caller.ansiFlag = -1;
    screen::ClearScreen(door.call.display, screen::kBlack);
    // The prompt is 12 characters from column 5, so typing starts at column 17: "ab" fills 17 and
    // 18, and a "c" typed after the chat lands on 19.
    screen::ShowText(door.call.display, "Your guess? ", screen::Text(screen::kLightCyan).At(10, 5));
  }
  // Reads the prompt's line while `script` plays.
  std::string Prompt() {
    LineInput line;
    line.echoStyle = screen::Text(screen::kYellow);
    return InputLine(door.call, line);
  }

  testing::DoorCall door;
};

TEST_F(SysopChat, BothSidesTalkAndTheCallerGetsScreenLineAndMinutesBack) {
  std::int16_t minutesBefore = 0;
  platform::testing::CallerTerminal callerBefore;
  std::string chatRow3, chatRow4;
  std::uint8_t chatColour = 0;
  Script script(door);
  script.Caller("ab")
      .Do([&] {
        minutesBefore = door.call.door.minutesLeft;
        callerBefore.Feed(door.Sent());
      })
      .Local(Key(testing::kF10))
      .Caller("hello there\r")
      .Local("h")
      .Local("i")
      .Local("\r")
      .Do([&] {
        chatRow3 = door.Row(3).substr(0, 11);
        chatRow4 = door.Row(4).substr(0, 2);
        chatColour = door.machine.console.Screen().At(3, 1).attr;
      })
      .Local(".", 200)  // the sysop types on, so the keyboard time-out never comes
      .Local(".", 200)
      .Local(".", 20)
      .Local(kEsc)
      .Local("\r")  // at "Press (ENTER) to Continue"
      .Caller("c\r");
  // The "ab" comes from before the chat and the "c" from after it, so the read went on with its
  // old text.
  EXPECT_EQ(Prompt(), "abc");
  EXPECT_EQ(script.StepsLeft(), 0u);

  EXPECT_EQ(chatRow3, "hello there");
  EXPECT_EQ(chatRow4, "hi");
  EXPECT_EQ(chatColour, 0x0A) << "light green on black";
  const std::string& sent = door.Sent();
  EXPECT_NE(sent.find("Sysop CHAT active at 14:05"), std::string::npos);
  EXPECT_NE(sent.find("Sysop CHAT ended at 14:12"), std::string::npos);
  EXPECT_NE(sent.find("\x1B[1;32;40mh"), std::string::npos) << "the sysop's keys in light green";
  // The pauses add up to 200 + 200 + 20 = 420 seconds, 14:05 to 14:12. timeAdjust counts time
  // taken, so giving back 7 minutes makes it -7.
  EXPECT_EQ(door.call.door.timeAdjust, -7);
  EXPECT_EQ(door.call.door.minutesLeft, minutesBefore) << "the chat's 7 minutes given back";
  EXPECT_EQ(door.call.door.chatActive, 0);

  platform::testing::CallerTerminal callerAfter;
  // A fresh terminal is fed the whole output from the start, chat and repaint included, and so
  // ends on what the caller sees last.
  callerAfter.Feed(door.Sent());
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (row == 10 && col == 19) continue;  // the "c" typed after the chat
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << col);
      ASSERT_EQ(callerAfter.Screen().At(row, col), callerBefore.Screen().At(row, col));
    }
  }
  EXPECT_EQ(door.Row(10).substr(4, 15), "Your guess? abc");
}

// ESC takes effect through HandleSysopKey, which returns true during a chat and makes the read
// return at once; an "ab" typed before it is dropped and the text comes back empty.
TEST_F(SysopChat, AChatLineEndsByEnterWithItsTextOrAtOnceByTheSysopsEsc) {
  struct Case {
    std::vector<std::string> sysopKeys;
    std::string text;
    LineEnd end;
  };
  const Case kCases[] = {
      {{"a", "b", "\r"}, "ab", LineEnd::kEnter},
      {{"a", "b", kEsc}, "", LineEnd::kSysopEscape},
      {{kEsc}, "", LineEnd::kSysopEscape},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // Set by hand, as no chat is running: with any other value EscapeKey returns false and the ESC
    // cases would not end the read.
    door.call.door.chatActive = 1;
    Script script(door);
    for (const std::string& key : c.sysopKeys) script.Local(key);
    LineInput chatLine;
    const LineRead read = ReadInputLine(door.call, chatLine);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(script.StepsLeft(), 0u);
  }
}

TEST_F(SysopChat, AChatAcrossMidnightGivesBackItsMinutes) {
  door.machine.clock.Set({1993, 1, 2, 23, 58, 10, 0});
  // Minute 1430 of the day. The chat ends at 00:03, minute 3, and 3 - 1430 = -1427 has to gain a
  // day's 1440 to give the true 13 minutes.
  door.call.door.doorStartMinute = 23 * 60 + 50;
  door.call.caller.logonMinute = 23 * 60 + 50;
  DrawStatusLine(door.call);
  Script script(door);
  script.Local(Key(testing::kF10)).Local(kEsc, 5 * 60).Local("\r").Caller("\r");
  Prompt();
  EXPECT_NE(door.Sent().find("Sysop CHAT ended at 00:03"), std::string::npos);
  EXPECT_EQ(door.call.door.timeAdjust, -5);
  EXPECT_EQ(door.call.door.minutesLeft, 60 + 5 - 13) << "13 minutes in the door since 23:50";
}

TEST_F(SysopChat, F10DuringAChatAndTheCallersEscDoNothing) {
  std::string row3, row4;
  bool activeAfterCallersEsc = false;
  Script script(door);
  script.Local(Key(testing::kF10))
      .Caller("first\r")
      .Local(Key(testing::kF10))
      .Caller(std::string(kEsc) + "still here\r")
      .Do([&] {
        // A second start would have cleared the screen and taken "first" away; ChatKey ignores F10
        // while chatActive is 1.
        row3 = door.Row(3).substr(0, 5);
        row4 = door.Row(4).substr(0, 10);
        activeAfterCallersEsc = door.call.door.chatActive == 1;
      })
      .Local(kEsc)
      .Local("\r")
      .Caller("\r");
  Prompt();
  EXPECT_EQ(Count(door.Sent(), "Sysop CHAT active at"), 1u);
  EXPECT_EQ(row3, "first") << "F10 did not start the chat again";
  EXPECT_EQ(row4, "still here") << "the caller's ESC is not taken, the chat goes on";
  EXPECT_TRUE(activeAfterCallersEsc);
  EXPECT_EQ(Count(door.Sent(), "Sysop CHAT ended at"), 1u);
  EXPECT_EQ(door.call.door.chatActive, 0);
}

TEST_F(SysopChat, ASysopOnlyChatNeverTimesOut) {
  Script script(door);
  script.Local(Key(testing::kF10));
  // 6 x 200 = 1200 seconds, which gives the -20 below. The caller sends nothing in that time, so
  // the sysop's keys alone hold off the time-out.
  for (int i = 0; i < 6; ++i) script.Local("x", 200);  // twenty minutes of the sysop typing
  script.Local(kEsc).Local("\r").Caller("\r");
  Prompt();
  EXPECT_EQ(door.Sent().find("Keyboard timeout"), std::string::npos);
  EXPECT_EQ(door.call.door.timeAdjust, -20);
}

TEST_F(SysopChat, TheOtherSysopKeysAndTheTimeChecksKeepRunning) {
  Script script(door);
  script.Local(Key(testing::kF10)).Local(Key(testing::kUp));
  // Up raises the 60 minutes to 65, so thirteen Downs of 5 use them up; twenty leave a margin.
  for (int i = 0; i < 20; ++i) script.Local(Key(testing::kDown));
  // Running out of time ends the call from inside the read, so Prompt does not return and RunToEnd
  // hands over the exit code.
  const int code = door.RunToEnd([&] { Prompt(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(door.call.door.chatActive, 1) << "the call ended inside the chat";
  EXPECT_NE(door.Sent().find("Sorry, but your time has expired!"), std::string::npos);
  const std::vector<std::string> written =
      platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[18], "0");
}

TEST_F(SysopChat, AChatWithTheLocalDisplayOffShowsLocallyAndLeavesItOffAndCleared) {
  std::string shownDuringChat;
  Script script(door);
  script.Local(Key(testing::kF9))
      .Local(Key(testing::kF10))
      .Do([&] { shownDuringChat = door.Row(1).substr(0, 20); })
      .Local(kEsc)
      .Local("\r")
      .Caller("\r");
  Prompt();
  EXPECT_EQ(shownDuringChat, "Sysop CHAT active at");
  EXPECT_EQ(door.call.caller.localDisplay, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(door.Row(row), std::string(80, ' ')) << row;
  EXPECT_NE(door.Sent().find("Sysop CHAT ended at"), std::string::npos);
}

// With the local display off, or turned on again with the window not yet redrawn, the console
// does not hold the caller's screen; a chat or the shell still gives the caller back the very
// screen and half-typed line it had.
TEST_F(SysopChat, TheCallerGetsTheScreenBackWhateverTheLocalDisplayShows) {
  struct Case {
    const char* name;
    // The shell cases have no ESC: the scripted shell returns by itself, and the last key answers
    // the ENTER prompt.
    std::vector<std::string> keys;  // after "ab" is typed
    bool offFromTheStart = false;   // the drop file's display switch off
  };
  const Case cases[] = {
      {"chat, display off", {Key(testing::kF9), Key(testing::kF10), kEsc, "\r"}},
      {"shell, display off", {Key(testing::kF9), Key(testing::kF5), "\r"}},
      {"chat, display off and on",
       {Key(testing::kF9), Key(testing::kF9), Key(testing::kF10), kEsc, "\r"}},
      {"shell, display off and on",
       {Key(testing::kF9), Key(testing::kF9), Key(testing::kF5), "\r"}},
      {"chat, display off from the start", {Key(testing::kF10), kEsc, "\r"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A call of its own for each case, so neither the display switch nor earlier output carries
    // over.
    testing::DoorCall call;
    call.StartUp();
    call.call.caller.ansiFlag = -1;
    // Set directly and not through F9, so ToggleLocalDisplay has not run KeepWindowHidden for this
    // case.
    if (c.offFromTheStart) call.call.caller.localDisplay = 0;
    screen::Display& display = call.call.display;
    screen::ClearScreen(display, screen::kBlack);
    // Different colours and a blink make the cell comparison cover attributes as well as
    // characters.
    screen::ShowText(display, "Score: ", screen::Text(screen::kYellow, screen::kBlue).At(3, 10));
    screen::ShowText(display, "42", screen::Text(screen::kLightRed).Blinking());
    screen::ShowText(display, "Your guess? ", screen::Text(screen::kLightCyan).At(10, 5));
    platform::testing::CallerTerminal before;
    Script script(call);
    script.Caller("ab").Do([&] { before.Feed(call.Sent()); });
    for (const std::string& key : c.keys) script.Local(key);
    script.Caller("c\r");
    LineInput line;
    line.echoStyle = screen::Text(screen::kYellow);
    EXPECT_EQ(InputLine(call.call, line), "abc");

    platform::testing::CallerTerminal after;
    after.Feed(call.Sent());
    // Makes sure the first picture holds the text; two blank screens would compare equal too.
    EXPECT_EQ(before.Screen().RowText(3).substr(9, 9), "Score: 42");
    EXPECT_EQ(after.Screen().RowText(10).substr(4, 15), "Your guess? abc");
    for (int row = 1; row <= 23; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (row == 10 && col == 19) continue;  // the "c" typed after the repaint
        ASSERT_EQ(after.Screen().At(row, col), before.Screen().At(row, col))
            << "row " << row << " column " << col;
      }
    }
  }
}

}  // namespace
}  // namespace doorkit
