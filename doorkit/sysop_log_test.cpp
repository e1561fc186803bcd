// The sysop's log: where a configured path stands on this machine, and the lines a call
// leaves for a missing drop file on a drive that is not mapped, a DOOR.SYS cut short, a
// node configuration file with a line missing, a carrier loss and an orderly end. PORTIX.ERR
// keeps its own line as before.
#include "doorkit/sysop_log.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/door_test_call.h"
#include "doorkit/end_call.h"
#include "doorkit/input.h"

namespace doorkit {
namespace {

using testing::DoorCall;

TEST(DescribePath, TheConfiguredPathWhereItResolvesAndTheDriveMappingUsed) {
  DoorCall door;
  const std::string dir = door.dir.Path().string();
  // Only drive C is mapped, which leaves the D: case to take the branch for a missing variable.
  door.machine.env.Set("HANGDOOR_DRIVE_C", dir);
  const struct {
    const char* path;
    std::string expected;
  } kCases[] = {
      {"C:\\DOOR.SYS", "\"C:\\DOOR.SYS\" (" + dir + "/DOOR.SYS; HANGDOOR_DRIVE_C=" + dir + ")"},
      {"c:\\door.sys", "\"c:\\door.sys\" (" + dir + "/DOOR.SYS; HANGDOOR_DRIVE_C=" + dir + ")"},
      {"D:\\NODE1\\DOOR.SYS",
       "\"D:\\NODE1\\DOOR.SYS\" (drive D: is not mapped: HANGDOOR_DRIVE_D is not set)"},
      {"gone.sys", "\"gone.sys\" (would be " + dir + "/gone.sys, which does not exist)"},
      {"C:\\NODE9\\DOOR.SYS",
       "\"C:\\NODE9\\DOOR.SYS\" (path not found: C:\\NODE9\\DOOR.SYS; HANGDOOR_DRIVE_C=" + dir +
           ")"},
  };
  for (const auto& c : kCases) EXPECT_EQ(DescribePath(door.machine.machine, c.path), c.expected);
}

TEST(SysopLog, AMissingDropFileOnAnUnmappedDriveNamesTheDriveVariable) {
  DoorCall door;
  door.machine.files.WriteAll("nosc1.cfg",
                              "D:\\NODE1\\DOOR.SYS\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  EXPECT_EQ(door.RunToEnd([&] { door.StartUp(); }), 0);
  const auto& entries = door.machine.log.entries;
  // ASSERT ends the test here if the count differs, so the indexing below stays within the
  // entries.
  ASSERT_EQ(entries.size(), 2u) << door.machine.log.Text();
  EXPECT_EQ(entries[0].level, platform::LogLevel::kError);
  EXPECT_EQ(entries[0].text,
            "error 53 (File not found) at location 30: drop file \"D:\\NODE1\\DOOR.SYS\" (drive "
            "D: is not mapped: HANGDOOR_DRIVE_D is not set) not found");
  EXPECT_EQ(entries[1].text,
            "end of call: no caller loaded, 0 minutes used, drop file left as it was");
  // After the 3 seconds of "Error reading System File!!" and the 2 of the trap.
  EXPECT_EQ(door.machine.files.ReadAll("PORTIX.ERR"),
            "Portix: ERROR #  53  in Line 30  ON 01-02-1993 AT 14:05:14\r\n");
}

TEST(SysopLog, ATruncatedDoorSysLoadsAsBeforeAndTheLogSaysWhatIsMissing) {
  std::vector<std::string> lines = testing::DoorSysLines();
  lines.resize(10);
  lines[3] = "99999";  // node number, beyond its field
  DoorCall door(lines);
  door.StartUp();
  EXPECT_EQ(door.call.caller.minutesAllowed, 0);
  // 99999 does not fit a 16-bit field and is held at its upper limit, 32767, instead of stopping
  // the load.
  EXPECT_EQ(door.call.caller.nodeNumber, 32767);
  // Both defects share one warning, and as the call goes on there is no end-of-call entry yet.
  ASSERT_EQ(door.machine.log.entries.size(), 1u) << door.machine.log.Text();
  EXPECT_EQ(door.machine.log.entries[0].level, platform::LogLevel::kWarning);
  EXPECT_EQ(door.machine.log.entries[0].text,
            "drop file DOOR.SYS \"DOOR.SYS\" (" + door.dir.Path().string() +
                "/DOOR.SYS) loaded with defects: the file has 10 lines of the 31 its format "
                "needs: lines 11 to 31 read as empty; line 4 \"99999\" is outside -32768 to "
                "32767, read as 32767; the caller is \"JOHN DOE\" on node 32767 with 0 minutes");
}

TEST(SysopLog, ANodeConfigurationFileWithALineMissingSaysWhichFileAndWhatItLacks) {
  DoorCall door;
  // Three lines where four are needed: the sysop's last name is missing.
  door.machine.files.WriteAll("nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\n");
  EXPECT_EQ(door.RunToEnd([&] {
    // StartUp throws for this file, so the test hands the error's number, location and text to
    // ReportError itself; the text becomes the detail after "at location 0: ".
    try {
      door.StartUp();
    } catch (const platform::DosError& error) {
      ReportError(door.call, error.Number(), error.Location(), error.what());
    }
  }),
            0);
  // Guards entries[0]; later entries are left unchecked.
  ASSERT_FALSE(door.machine.log.entries.empty());
  EXPECT_EQ(door.machine.log.entries[0].text,
            "error 62 (Input Past End) at location 0: node configuration file \"NOSC1.CFG\" (" +
                door.dir.Path().string() +
                "/nosc1.cfg): fewer than the 4 lines it needs (drop-file path, BBS name, "
                "sysop's first and last name)");
}

TEST(SysopLog, ACarrierLossAndTheEndOfTheCallNameTheCallerNodeAndMinutes) {
  DoorCall door;
  door.StartUp();
  // 420 seconds move the minute of the day on by exactly 7, whatever second the clock stood at.
  door.machine.clock.AdvanceSeconds(7 * 60);
  // The hook runs when the door sleeps, so the line drops while PressEnter is waiting and not
  // before it starts.
  door.machine.clock.onWait = [&] { door.line.HangUp(); };
  EXPECT_EQ(door.RunToEnd([&] { PressEnter(door.call); }), 0);
  // The order matters: the loss is logged first, then the end of the call. With a caller loaded
  // the drop file is written back, unlike in the unmapped-drive test, where it is left as it was.
  EXPECT_EQ(door.machine.log.Text(),
            "carrier lost: JOHN DOE on node 1, 7 minutes used\n"
            "end of call: JOHN DOE on node 1, 7 minutes used, drop file written back\n");
  // Text() shows no levels, so the level is checked on the entry itself.
  EXPECT_EQ(door.machine.log.entries[0].level, platform::LogLevel::kNotice);
}

}  // namespace
}  // namespace doorkit
