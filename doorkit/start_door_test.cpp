// The door's start-up and the ANSI probe.
#include "doorkit/start_door.h"

#include <gtest/gtest.h>

#include "doorkit/door_test_call.h"

namespace doorkit {
namespace {

using testing::DoorCall;
using testing::DoorSysLines;

TEST(StartDoor, LocalCallReadsNothingAndSetsTheLocalValues) {
  DoorCall door;
  door.machine.files.Delete("nosc1.cfg");
  door.machine.clock.Set({2026, 3, 4, 9, 41, 30, 0});
  door.StartUp("local");
  const dropfiles::CallerRecord& caller = door.call.caller;
  EXPECT_EQ(door.call.door.localMode, 1);
  EXPECT_EQ(caller.userName, "SysOp");
  EXPECT_EQ(caller.firstName, "SysOp");
  EXPECT_EQ(caller.minutesAllowed, 999);
  EXPECT_EQ(caller.bbsName, "Local");
  EXPECT_EQ(caller.logonTimeText, "09:41");
  EXPECT_EQ(caller.logonMinute, 9 * 60 + 41);
  EXPECT_EQ(caller.lastCallDate, "030426");
  EXPECT_EQ(caller.baudRate, "LOCAL");
  EXPECT_EQ(caller.dropFileType, dropfiles::DropFileType::None);
  EXPECT_EQ(door.port.opens, 0);
  EXPECT_EQ(door.call.door.minutesLeft, 999);
  DetectAnsi(door.call);
  EXPECT_EQ(caller.ansiFlag, -1);
  EXPECT_EQ(door.line.Received(), "");
}

TEST(StartDoor, RemoteDoorSysCallOpensTheFossilPort) {
  DoorCall door;
  door.StartUp("nosc1.cfg /fd");
  const dropfiles::CallerRecord& caller = door.call.caller;
  EXPECT_EQ(door.call.door.localMode, 0);
  EXPECT_EQ(door.call.door.useFossil, 1);
  EXPECT_EQ(door.call.door.fossilStatus, platform::kFossilAnswer);
  EXPECT_EQ(caller.dropFilePath, "DOOR.SYS");
  EXPECT_EQ(caller.bbsName, "The Test BBS");
  EXPECT_EQ(caller.sysopName, "Sam Sysop");
  EXPECT_EQ(caller.userName, "JOHN DOE");
  EXPECT_EQ(caller.firstName, "JOHN");
  EXPECT_EQ(door.port.opens, 1);
  EXPECT_TRUE(door.call.carrierLostHandler != nullptr) << "carrier-loss trapping is armed";
}

TEST(StartDoor, ALocalLogonInTheDropFileMakesALocalCall) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  DoorCall door(lines);
  door.StartUp("nosc1.cfg /FD");
  EXPECT_EQ(door.call.door.localMode, 1);
  EXPECT_EQ(door.port.opens, 0);
}

TEST(StartDoor, OneWordNameKeepsAnEmptyFirstName) {
  std::vector<std::string> lines = DoorSysLines();
  lines[9] = "ZORRO";
  DoorCall door(lines);
  door.StartUp();
  EXPECT_EQ(door.call.caller.firstName, "");
}

TEST(StartDoor, NoConfigurationFileNamed) {
  DoorCall door;
  const int code = door.RunToEnd([&] { door.StartUp("   "); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(door.Row(20).substr(19, 41), "No Configuration file has been specified!");
  int hashes = 0;
  for (int row = 8; row <= 15; ++row) {
    for (int col = 20; col <= 67; ++col)
      hashes += door.machine.console.Screen().At(row, col).ch == '#';
  }
  EXPECT_GT(hashes, 40) << "ERROR! in big letters";
  EXPECT_EQ(door.machine.console.Screen().At(8, 27).attr, 0x07) << "only lit cells change";
  EXPECT_EQ(door.line.Received(), "");
}

TEST(StartDoor, OldDosIsRefused) {
  DoorCall door;
  door.counted.dosVersion = {2, 11};
  const int code = door.RunToEnd([&] { door.StartUp(); });
  EXPECT_EQ(code, 0);
  // The refusal is followed by the end of call, which has no drop file to write back.
  EXPECT_EQ(door.Row(20).substr(19, 27), "Error writing System File!!");
  EXPECT_EQ(door.line.Received(), "");
  door.counted.dosVersion = {0, 0};
  EXPECT_EQ(DosVersion(door.call).major, 1);
}

TEST(StartDoor, FossilThatDoesNotAnswerIsReportedAndTheCallGoesOn) {
  DoorCall door;
  door.line.HangUp();
  ::close(door.line.fds[0]);  // the BBS handed over no connection at all
  door.line.fds[0] = -1;
  door.StartUp();
  EXPECT_NE(door.call.door.fossilStatus, platform::kFossilAnswer);
  EXPECT_NE(door.Row(10).find("Fossil driver not initialized!"), std::string::npos);
}

class Probe : public ::testing::Test {
 protected:
  Probe() {
    door.StartUp();
    door.line.Received();
  }
  DoorCall door;
};

TEST_F(Probe, ATerminalThatReportsItsCursorIsAnsi) {
  EXPECT_EQ(door.call.caller.ansiFlag, 0);
  door.machine.clock.onWait = [&] {
    if (door.line.Received().find("\x1B[6n") != std::string::npos) door.line.Type("\x1B[12;40R");
  };
  DetectAnsi(door.call);
  EXPECT_EQ(door.call.caller.ansiFlag, -1);
  EXPECT_EQ(door.call.machine.port.BytesWaiting(), 0) << "the rest of the report is flushed";
}

TEST_F(Probe, ASilentTerminalLeavesTheFlag) {
  std::string asked;
  door.machine.clock.onWait = [&] { asked += door.line.Received(); };
  DetectAnsi(door.call);
  EXPECT_EQ(asked, " \x1B[6n");
  EXPECT_EQ(door.call.caller.ansiFlag, 0);
}

TEST_F(Probe, KeysTypedBeforeTheProbeAreNotTakenForAnAnswer) {
  door.line.Type("[[[");
  door.machine.clock.onWait = [&] { door.line.Type("hello"); };
  DetectAnsi(door.call);
  EXPECT_EQ(door.call.caller.ansiFlag, 0);
}

}  // namespace
}  // namespace doorkit
