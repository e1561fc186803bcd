// The call's time accounting: minutes in the door, minutes on and minutes left.
#include "doorkit/status_line.h"

#include <gtest/gtest.h>

#include "doorkit/door_test_call.h"
#include "doorkit/end_call.h"
#include "platform/testing/test_machine.h"

namespace doorkit {
namespace {

// Checks the minute counts from a table of clock times, then the text and colours of rows 24 and
// 25 as they land on the test console. The table cases set the call's fields by hand on a bare
// test machine; the row tests start a whole door call with StartUp and then change its record,
// clock or display. What a row shows comes from the record at the moment of drawing, so a change
// appears only after DrawStatusLine or a toggle.
struct TimeAccounting : ::testing::Test {
  platform::testing::TestMachine machine;
  Call call{machine.machine};
};

TEST_F(TimeAccounting, MinutesInTheDoorOnAndLeft) {
  struct Case {
    const char* name;
    int hour, minute;  // the clock now
    int doorStart, logon, allowed, timeAdjust;
    int inDoor, on, left;
  };
  // Start and logon are minutes of the day, so 845 is 14:05. A positive timeAdjust is time taken:
  // 60 - 10 - 1 leaves 49. With 5 given, 30 + 5 - 40 is -5, which must come out as 0.
  const Case cases[] = {
      {"an ordinary call", 14, 17, 845, 840, 60, 0, 12, 17, 48},
      {"the door ran across midnight", 0, 10, 1430, 1420, 60, 0, 20, 30, 40},
      {"only the logon was before midnight", 0, 15, 5, 1435, 60, 0, 10, 20, 50},
      {"the sysop took 10 minutes", 14, 6, 845, 840, 60, 10, 1, 6, 49},
      {"the sysop gave 5 minutes", 14, 15, 845, 845, 30, -5, 10, 10, 25},
      {"time given does not make up for time used", 14, 45, 845, 845, 30, -5, 40, 40, 0},
      {"one minute left stays one", 15, 4, 845, 845, 60, 0, 59, 59, 1},
      {"the last minute used up", 15, 5, 845, 845, 60, 0, 60, 60, 0},
      {"more taken than allowed", 14, 5, 845, 845, 20, 30, 0, 0, 0},
      {"more given than 16 bits hold", 14, 5, 845, 845, 999, -32768, 0, 0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 30 seconds must not count, as the accounting reads only hours and minutes.
    machine.clock.Set({1993, 1, 2, c.hour, c.minute, 30, 0});
    call.door.doorStartMinute = static_cast<std::int16_t>(c.doorStart);
    call.caller.logonMinute = static_cast<std::int16_t>(c.logon);
    call.caller.minutesAllowed = static_cast<std::int16_t>(c.allowed);
    call.door.timeAdjust = static_cast<std::int16_t>(c.timeAdjust);
    UpdateTimeAccounting(call);
    EXPECT_EQ(call.door.minutesInDoor, c.inDoor);
    EXPECT_EQ(call.door.minutesOn, c.on);
    EXPECT_EQ(call.door.minutesLeft, c.left);

    // The status refresh brings the accounting up to date even with the local display off.
    call.door.minutesInDoor = call.door.minutesOn = call.door.minutesLeft = -1;
    // The expected counts are all 0 or more, so the -1 just stored in each field can't pass for a
    // result: the draw has to compute them anew before it stops at the display check.
    call.caller.localDisplay = 0;
    DrawStatusLine(call);
    EXPECT_EQ(call.door.minutesInDoor, c.inDoor);
    EXPECT_EQ(call.door.minutesOn, c.on);
    EXPECT_EQ(call.door.minutesLeft, c.left);
    call.caller.localDisplay = -1;
  }
}

}  // namespace
}  // namespace doorkit

namespace doorkit {
namespace {

using testing::DoorCall;

// One character a cell of a status row: '.' black on grey, 'n' yellow on red, 'b' blinking.
std::string Colours(DoorCall& door, int row) {
  std::string mask;
  for (int col = 1; col <= 80; ++col) {
    // Columns count from 1, so column n lands at mask[n - 1]. An attribute outside the three known
    // ones becomes '?', which no expected mask contains, so a stray colour fails the comparison.
    const std::uint8_t attr = door.machine.console.Screen().At(row, col).attr;
    mask += attr == 0x70 ? '.' : attr == 0x4E ? 'n' : attr == 0xF0 ? 'b' : '?';
  }
  return mask;
}

TEST(StatusLine, RowsOfADoorSysCall) {
  DoorCall door;
  door.StartUp();
  EXPECT_EQ(door.Row(24),
            "1 (2400E) JOHN DOE             Noosecraft v1.2                          5 14:00 ");
  // The two cells of the node number stand out even when its second cell is blank, as for node 1
  // here.
  EXPECT_EQ(Colours(door, 24), "nn" + std::string(78, '.'));
  EXPECT_EQ(door.Row(25),
            "A (12-20-93)  Sec(3)=110  Times On= 5   Up:Dn=5:12         HOME=Help   60 14:05 ");
  EXPECT_EQ(Colours(door, 25), std::string(80, '.'));
}

// Line 44 with seconds, as BBSes of today write it: minutes on count from 02:21, the logon
// time shows as hh:mm, and the drop file gets the line back as it was.
TEST(StatusLine, ADoorSysLogonTimeWithSeconds) {
  std::vector<std::string> lines = testing::DoorSysLines();
  lines[43] = "02:21:59";
  DoorCall door(lines);
  door.StartUp();
  // 845 - 141 makes 704, the figure that the row shows next.
  EXPECT_EQ(door.call.door.minutesOn, 14 * 60 + 5 - (2 * 60 + 21));
  // Offset 69 is column 70. The blank between the minutes and the time is column 74, where a
  // PCBoard call shows its sysop flag.
  EXPECT_EQ(door.Row(24).substr(69, 11), " 704 02:21 ");
  EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "N"); }), 0);
  const std::vector<std::string> written =
      platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
  // An ASSERT, because the next line indexes the vector and must not run on a shorter file.
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[43], "02:21:59");
}

TEST(StatusLine, RowsOfAPcboardCall) {
  DoorCall door;
  door.StartUp();
  // A reference into the running call: these edits reach the rows only through the DrawStatusLine
  // below, as StartUp has already drawn the old values.
  dropfiles::CallerRecord& caller = door.call.caller;
  caller.dropFileType = dropfiles::DropFileType::PcboardSys;
  caller.sysopFlag = "X";
  caller.nodeNumber = 12;
  caller.baudRate = "9600";
  caller.errorCorrected = 0;
  caller.userName = "Jane Roe";
  caller.ansiFlag = -1;
  caller.securityLevel = 20;
  caller.timesOn = 1234;
  caller.uploads = 0;
  caller.downloads = 7;
  // Three minutes on from 14:05, minutes on go from 5 to 8, minutes left from 60 to 57 and the
  // clock to 14:08.
  door.machine.clock.AdvanceSeconds(3 * 60);
  DrawStatusLine(door.call);
  EXPECT_EQ(door.Row(24),
            "12(9600) Jane Roe              Noosecraft v1.2                          8X14:00 ");
  // The one blinking cell is column 74, the sysop flag "X" in front of the logon time.
  EXPECT_EQ(Colours(door, 24), "nn" + std::string(71, '.') + "b" + std::string(6, '.'));
  EXPECT_EQ(door.Row(25),
            "G (12-20-93)  Sec(1)=20   Times On=1,234  Up:Dn=0:7        HOME=Help   57 14:08 ");
}

TEST(StatusLine, HomeSwitchesToTheHelpLineAndBack) {
  DoorCall door;
  door.StartUp();
  // Row 24 holds the minutes on, so comparing with this copy later works only while the test's
  // clock stays within the same minute.
  const std::string status24 = door.Row(24);
  ToggleStatusHelp(door.call);
  EXPECT_EQ(door.call.door.helpLineShown, 1);
  EXPECT_EQ(door.Row(24).substr(0, 20), "1  \x18 = Add Time     ");
  EXPECT_EQ(door.Row(25).substr(0, 14), "  F3=Print[N] ");
  ToggleStatusHelp(door.call);
  EXPECT_EQ(door.call.door.helpLineShown, 0);
  EXPECT_EQ(door.Row(24), status24);

  // A refresh of the status line replaces the help line.
  ToggleStatusHelp(door.call);
  // A draw and not a toggle: it has to reset helpLineShown itself, or the next toggle would draw
  // the status line again in place of the help.
  DrawStatusLine(door.call);
  EXPECT_EQ(door.call.door.helpLineShown, 0);
  EXPECT_EQ(door.Row(24), status24);
}

TEST(StatusLine, NothingIsDrawnWithTheLocalDisplayOff) {
  DoorCall door;
  door.StartUp();
  door.call.caller.localDisplay = 0;
  // Wipes the rows drawn by StartUp, so that blanks in rows 24 and 25 prove that neither call
  // below drew.
  door.machine.console.Screen().ClearRows(1, 25, 0x07);
  DrawStatusLine(door.call);
  ToggleStatusHelp(door.call);
  EXPECT_EQ(door.Row(24), std::string(80, ' '));
  EXPECT_EQ(door.Row(25), std::string(80, ' '));
  EXPECT_EQ(door.call.door.helpLineShown, 1) << "the switch still flips";
  // With the display back on, the next HOME draws the status line.
  door.call.caller.localDisplay = -1;
  // The switch stands at 1 from the toggle made while the display was off, so this one takes the
  // way back to the status line.
  ToggleStatusHelp(door.call);
  EXPECT_EQ(door.Row(25).substr(59, 9), "HOME=Help");
  // The status row belongs to the local console, so its text must not turn up in door.Sent().
  EXPECT_EQ(door.Sent().find("HOME=Help"), std::string::npos);
}

}  // namespace
}  // namespace doorkit
