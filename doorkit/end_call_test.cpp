// The end of a call and the error trap.
#include "doorkit/end_call.h"

#include <gtest/gtest.h>

#include "doorkit/door_test_call.h"
#include "doorkit/drop_file_io.h"

namespace doorkit {
namespace {

using testing::DoorCall;
using testing::DoorSysLines;

TEST(ErrorTrap, LogLineAndMessages) {
  const platform::LocalTime when{1993, 1, 2, 14, 5, 9, 0};
  EXPECT_EQ(ErrorLogLine(53, 0, when), "Portix: ERROR #  53  in Line 0  ON 01-02-1993 AT 14:05:09");
  EXPECT_EQ(ErrorLogLine(-1, 130, when),
            "Portix: ERROR # -1  in Line 130  ON 01-02-1993 AT 14:05:09");
  EXPECT_EQ(ErrorMessageText(53), "File not found");
  EXPECT_EQ(ErrorMessageText(76), "Path not found");
  EXPECT_EQ(ErrorMessageText(200), "Undefined error");
  EXPECT_EQ(ErrorMessageText(8), "Undefined error");
}

TEST(ErrorTrap, LogsShowsAndEndsWithoutWritingTheDropFile) {
  DoorCall door;
  door.StartUp();
  const std::string before = door.machine.files.ReadAll("DOOR.SYS");
  door.machine.files.WriteAll("PORTIX.ERR", "earlier line\r\n");
  const int code = door.RunToEnd([&] { ReportError(door.call, 53, 0); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(door.machine.files.ReadAll("PORTIX.ERR"),
            "earlier line\r\nPortix: ERROR #  53  in Line 0  ON 01-02-1993 AT 14:05:" +
                std::string(platform::ClockText(door.machine.clock.Now())).substr(6) + "\r\n");
  EXPECT_EQ(door.machine.files.ReadAll("DOOR.SYS"), before);
  EXPECT_EQ(door.Row(20).substr(19, 31), "File not found  Aborting.......");
  EXPECT_EQ(door.machine.console.Screen().At(20, 20).attr, 0x8C) << "blinking light red";
  EXPECT_EQ(door.port.closes, 1) << "the port is given back";
}

TEST(ErrorTrap, ReaderLocationsTurnTheLocalDisplayOn) {
  struct Case {
    int location;
    bool forced;
  };
  for (const Case c : {Case{30, true}, Case{10, true}, Case{70, true}, Case{73, false},
                       Case{45, false}, Case{0, false}}) {
    SCOPED_TRACE(c.location);
    DoorCall door;
    door.StartUp();
    door.call.caller.localDisplay = 0;
    door.RunToEnd([&] { ReportError(door.call, 53, c.location); });
    EXPECT_EQ(door.call.caller.localDisplay == -1, c.forced);
    EXPECT_EQ(door.call.door.localMode == 1, c.forced);
  }
}

TEST(ErrorTrap, ALogThatCannotBeWrittenStillEndsTheCall) {
  DoorCall door;
  door.StartUp();
  std::filesystem::create_directory(door.dir.Path() / "PORTIX.ERR");
  EXPECT_EQ(door.RunToEnd([&] { ReportError(door.call, 61, 0); }), 0);
  EXPECT_NE(door.Row(22).find("PORTIX.ERR could not be written"), std::string::npos);
}

TEST(EndCall, FarewellIsCentredWithAnsiAndPaddedWithout) {
  for (int ansi : {-1, 0}) {
    SCOPED_TRACE(ansi);
    DoorCall door;
    door.StartUp();
    door.call.caller.ansiFlag = static_cast<std::int16_t>(ansi);
    door.call.caller.colourFlag = 0;
    door.line.Received();
    EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "y"); }), 0);
    const std::string sent = door.line.Received();
    if (ansi == -1) {
      // "Thank you for using Noosecraft" is 30 long: column 25.
      EXPECT_NE(sent.find(";25fThank you for using Noosecraft"), std::string::npos) << sent;
    } else {
      // (80 - 30) / 2 = 25 blanks; "Please wait while The Test BBS RELOADS." is 39: 20.5 -> 20.
      EXPECT_NE(sent.find("\r\n" + std::string(25, ' ') + "Thank you for using Noosecraft\r\n"),
                std::string::npos)
          << sent;
      EXPECT_NE(sent.find(std::string(20, ' ') + "Please wait while The Test BBS reloads."),
                std::string::npos)
          << sent;
    }
    EXPECT_EQ(platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS")).size(), 52u);
  }
}

TEST(EndCall, WithoutFarewellNothingIsSentButTheDropFileIsWritten) {
  DoorCall door;
  door.StartUp();
  door.line.Received();
  door.machine.files.WriteAll("DOOR.SYS", "");
  EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "N"); }), 0);
  EXPECT_EQ(door.line.Received(), "");
  EXPECT_EQ(platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"))[18], "60");
  EXPECT_EQ(door.port.closes, 1);
}

TEST(EndCall, ALocalCommandLineReturnsToDosAndWritesNothing) {
  DoorCall door;
  door.StartUp("LOCAL");
  const std::string before = door.machine.files.ReadAll("DOOR.SYS");
  EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "Y"); }), 0);
  bool shown = false;
  for (int row = 1; row <= 23; ++row) shown |= door.Row(row).rfind("Returning you to DOS", 0) == 0;
  EXPECT_TRUE(shown);
  EXPECT_EQ(door.machine.files.ReadAll("DOOR.SYS"), before);
}

TEST(EndCall, ALongBbsNameIsPaddedByOne) {
  DoorCall door;
  door.machine.files.WriteAll("nosc1.cfg",
                              "door.sys\r\n" + std::string(70, 'B') + "\r\nA\r\nB\r\n");
  door.StartUp();
  door.call.caller.ansiFlag = 0;
  door.line.Received();
  door.RunToEnd([&] { EndCall(door.call, "Y"); });
  EXPECT_NE(door.line.Received().find("\r\n Please wait while BBBB"), std::string::npos);
}

TEST(LoadDropFile, MissingAndBadFiles) {
  struct Case {
    const char* name;
    std::string config;  // nosc1.cfg
    bool writeDoorSys;   // DOOR.SYS present
    std::string logged;  // the PORTIX.ERR line's start, empty when nothing is logged
  };
  const Case cases[] = {
      {"missing DOOR.SYS", "door.sys\r\nB\r\nS\r\nL\r\n", false,
       "Portix: ERROR #  53  in Line 30 "},
      {"missing directory", "C:\\NOWHERE\\DOOR.SYS\r\nB\r\nS\r\nL\r\n", true,
       "Portix: ERROR #  53  in Line 30 "},
      {"short configuration file", "door.sys\r\nB\r\nS\r\n", true,
       "Portix: ERROR #  62  in Line 0 "},
      {"unknown name", "door.bak\r\nB\r\nS\r\nL\r\n", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.machine.files.WriteAll("nosc1.cfg", c.config);
    if (!c.writeDoorSys) door.machine.files.Delete("DOOR.SYS");
    const int code = door.RunToEnd([&] {
      try {
        door.StartUp();
      } catch (const platform::DosError& error) {
        ReportError(door.call, error.Number(), error.Location());
      }
    });
    EXPECT_EQ(code, 0);
    const bool logged = door.machine.files.Exists("PORTIX.ERR");
    EXPECT_EQ(logged, !c.logged.empty());
    if (logged) {
      EXPECT_EQ(door.machine.files.ReadAll("PORTIX.ERR").rfind(c.logged, 0), 0u);
    }
    EXPECT_EQ(door.port.opens, 0);
    EXPECT_EQ(door.line.Received(), "");
  }
}

TEST(LoadDropFile, AMissingConfigurationFileIsFileNotFound) {
  DoorCall door;
  EXPECT_THROW(door.StartUp("nosuch.cfg"), platform::DosError);
}

TEST(LoadDropFile, DamagedDropFilesLoadOrEndThroughTheTrap) {
  std::string random(5000, '\0');
  unsigned seed = 12345;
  for (char& ch : random) {
    seed = seed * 1103515245 + 12345;
    ch = static_cast<char>(seed >> 16);
  }
  const std::string inputs[] = {random, std::string(1 << 20, 'x') + "\r\n2400\r\n",
                                std::string(300, '\0'), "COM1:\r\n2400\r\n", ""};
  for (const std::string& bytes : inputs) {
    DoorCall door;
    door.machine.files.WriteAll("DOOR.SYS", bytes);
    door.RunToEnd([&] {
      try {
        door.StartUp();
        EndCall(door.call, "N");
      } catch (const platform::DosError& error) {
        ReportError(door.call, error.Number(), error.Location());
      }
    });
    EXPECT_EQ(door.call.caller.dropFileType, dropfiles::DropFileType::DoorSys);
  }
}

}  // namespace
}  // namespace doorkit
