// The end of a call and the error trap.
#include "doorkit/end_call.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "doorkit/door_test_call.h"
#include "doorkit/drop_file_io.h"
#include "platform/testing/unreadable_file.h"

namespace doorkit {
namespace {

using testing::DoorCall;
using testing::DoorSysLines;
using testing::TextFile;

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

// A disk that fails while the drop file is written back: the BBS finds the drop file it
// wrote, not an empty one, and the trap says so.
TEST(EndCall, ADropFileThatCannotBeWrittenIsLeftAsItWas) {
  struct Case {
    platform::FileStep step;
    int err;
    const char* logged;
  };
  const Case cases[] = {
      {platform::FileStep::Write, ENOSPC, "Disk Full"},
      {platform::FileStep::Write, EIO, "Device I/O Error"},
      {platform::FileStep::Rename, EACCES, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    DoorCall door;
    door.StartUp();
    // A line the write-back leaves out, so there is something to write: a file that already
    // holds the bytes is not written at all.
    door.machine.files.Append("DOOR.SYS", "left out\r\n");
    const std::string before = door.machine.files.ReadAll("DOOR.SYS");
    door.machine.files.InjectFaults([&](platform::FileStep step, const std::string& host) {
      return step == c.step && host.ends_with("/DOOR.SYS") ? c.err : 0;
    });
    EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "N"); }), 0);
    door.machine.files.InjectFaults({});
    EXPECT_EQ(door.machine.files.ReadAll("DOOR.SYS"), before);
    EXPECT_NE(door.machine.log.Text().find(c.logged), std::string::npos) << door.machine.log.Text();
    EXPECT_NE(door.machine.log.Text().find("drop file left as it was"), std::string::npos);
  }
}

// The drop file written back goes out whole and is renamed into place, with no flush of its
// directory after the rename: the BBS reads it at once.
TEST(EndCall, TheDropFileIsRenamedIntoPlaceWithoutFlushingItsDirectory) {
  DoorCall door;
  door.StartUp();
  door.machine.files.Append("DOOR.SYS", "left out\r\n");
  std::vector<std::pair<platform::FileStep, std::string>> steps;
  door.machine.files.InjectFaults([&](platform::FileStep step, const std::string& host) {
    steps.emplace_back(step, host);
    return 0;
  });
  EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "N"); }), 0);
  door.machine.files.InjectFaults({});
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].first, platform::FileStep::Write);
  EXPECT_EQ(steps[1].first, platform::FileStep::Rename);
  EXPECT_TRUE(steps[1].second.ends_with("/DOOR.SYS")) << steps[1].second;
  const std::vector<std::string> written =
      platform::SplitTextLines(door.machine.files.ReadAll("DOOR.SYS"));
  EXPECT_EQ(written.size(), 52u);
  EXPECT_NE(door.machine.log.Text().find("drop file written back"), std::string::npos);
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
  try {
    door.StartUp("nosuch.cfg");
    ADD_FAILURE() << "the start-up went on without its configuration file";
  } catch (const platform::DosError& error) {
    EXPECT_EQ(error.Number(), 53);
    EXPECT_EQ(error.Location(), 0);
  }
}

// Bytes that look like nothing in particular, the same on every run.
std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned seed = 12345;
  for (char& ch : bytes) {
    seed = seed * 1103515245 + 12345;
    ch = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// What is left of a call that was started through the error trap.
struct Ending {
  int code = -1;
  std::string logged;    // PORTIX.ERR; empty when nothing was logged
  std::string dropFile;  // DOOR.SYS afterwards
};

// Starts the call as the door does, with the error trap around it; a call that starts ends
// at once as when the caller hangs up, so the drop file is written back.
Ending StartAndHangUp(DoorCall& door) {
  Ending ending;
  ending.code = door.RunToEnd([&] {
    try {
      door.StartUp();
      EndCall(door.call, "N");
    } catch (const platform::DosError& error) {
      ReportError(door.call, error.Number(), error.Location());
    }
  });
  if (door.machine.files.Exists("PORTIX.ERR")) {
    ending.logged = door.machine.files.ReadAll("PORTIX.ERR");
  }
  ending.dropFile = door.machine.files.ReadAll("DOOR.SYS");
  return ending;
}

std::string LfFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

TEST(LoadDropFile, BadConfigurationFilesLoadOrEndThroughTheTrap) {
  enum class End { Loaded, ConfigurationError, Trapped };
  struct Case {
    const char* name;
    std::string config;  // nosc1.cfg
    End end;
    int number = 0;  // of the error trapped
    int location = 0;
  };
  const std::string rest = "\r\nThe Test BBS\r\nSam\r\nSysop\r\n";
  const std::string random = RandomBytes(5000);
  // Random bytes with no line end and no Ctrl-Z in them.
  std::string randomLines[4];
  for (std::size_t i = 0; i < 4; ++i) {
    randomLines[i] = random.substr(i * 100, 100);
    for (char& ch : randomLines[i]) {
      if (ch == '\r' || ch == '\n' || ch == '\x1A') ch = '?';
    }
  }
  // As long as a line can be within the cap of a text file.
  const std::string longLine(30'000, 'x');
  const std::string nuls(300, '\0');
  const Case cases[] = {
      // A Ctrl-Z ends the text after its second line.
      {"random bytes", random, End::Trapped, 62, 0},
      {"four lines of random bytes",
       randomLines[0] + "\r\n" + randomLines[1] + "\r\n" + randomLines[2] + "\r\n" + randomLines[3],
       End::ConfigurationError},
      {"random bytes before the drop-file name", randomLines[0] + "\\DOOR.SYS" + rest, End::Trapped,
       53, 30},
      {"a 30 kB line and no line end", longLine, End::Trapped, 62, 0},
      {"a 30 kB path", longLine + "\\DOOR.SYS" + rest, End::Trapped, 53, 30},
      {"a 30 kB BBS name", "door.sys\r\n" + longLine + "\r\nSam\r\nSysop\r\n", End::Loaded},
      // Out of Memory: the door does not take in a configuration file beyond 32 kB.
      {"a 1 MB BBS name", "door.sys\r\n" + std::string(1 << 20, 'x') + "\r\nSam\r\nSysop\r\n",
       End::Trapped, 7, 0},
      {"NUL bytes", nuls, End::Trapped, 62, 0},
      {"four lines of NUL bytes", nuls + "\r\n" + nuls + "\r\n" + nuls + "\r\n" + nuls + "\r\n",
       End::ConfigurationError},
      {"a NUL after the drop-file name", std::string("door.sys\0", 9) + rest,
       End::ConfigurationError},
      {"NUL bytes in the names", "door.sys\r\n" + nuls + "\r\n" + nuls + "\r\n" + nuls,
       End::Loaded},
      {"empty", "", End::Trapped, 62, 0},
      {"three lines", "door.sys\r\nThe Test BBS\r\nSam\r\n", End::Trapped, 62, 0},
      {"three lines, the last without a line end", "door.sys\r\nThe Test BBS\r\nSam", End::Trapped,
       62, 0},
  };
  ASSERT_LT(platform::SplitTextLines(random).size(), 4u) << "the random case needs a new seed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.machine.files.WriteAll("nosc1.cfg", c.config);
    const std::string asRead = LfFile(DoorSysLines());
    door.machine.files.WriteAll("DOOR.SYS", asRead);
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.code, 0);
    if (c.end == End::Trapped) {
      const std::string line = ErrorLogLine(c.number, c.location, door.machine.clock.Now());
      // The number, the location and the date; the seconds depend on the waits before.
      EXPECT_EQ(ending.logged.substr(0, line.find(" AT ")), line.substr(0, line.find(" AT ")));
      EXPECT_EQ(ending.logged.find("\r\n"), ending.logged.size() - 2) << "one line";
      EXPECT_NE(door.Row(20).find(ErrorMessageText(c.number)), std::string::npos);
    } else {
      EXPECT_EQ(ending.logged, "");
    }
    bool configurationError = false;
    for (int row = 1; row <= 23; ++row) {
      configurationError |= door.Row(row).rfind("Configuration error!", 0) == 0;
    }
    EXPECT_EQ(configurationError, c.end == End::ConfigurationError);
    // A call that loaded writes DOOR.SYS back, with CR LF line ends; any other leaves it.
    EXPECT_EQ(ending.dropFile, c.end == End::Loaded ? TextFile(DoorSysLines()) : asRead);
  }
}

TEST(LoadDropFile, DamagedDropFilesLoadOrEndThroughTheTrap) {
  struct Case {
    const char* name;
    std::string bytes;  // DOOR.SYS
    std::string line1, line2;
  };
  const std::string random = RandomBytes(5000);
  const std::string longLine(30'000, 'x');
  const std::string nuls(300, '\0');
  const Case cases[] = {
      {"random bytes", random, platform::SplitTextLines(random)[0],
       platform::SplitTextLines(random)[1]},
      {"a 30 kB line", longLine + "\r\n2400\r\n", longLine, "2400"},
      {"NUL bytes", nuls, nuls, ""},
      {"two lines", "COM1:\r\n2400\r\n", "COM1:", "2400"},
      {"empty", "", "", ""},
  };
  // Lines 19 (minutes allowed) and 33 (the main directory) are missing from every file.
  ASSERT_LT(platform::SplitTextLines(random).size(), 19u) << "the random case needs a new seed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.machine.files.WriteAll("DOOR.SYS", c.bytes);
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(door.call.caller.dropFileType, dropfiles::DropFileType::DoorSys);
    EXPECT_EQ(ending.logged, "") << "every one loads";
    // Written back short, with no time left; what the file carried goes back as it came.
    const std::vector<std::string> written = platform::SplitTextLines(ending.dropFile);
    ASSERT_EQ(written.size(), 32u);
    EXPECT_EQ(ending.dropFile.size() - ending.dropFile.rfind("\r\n"), 2u) << "CR LF text";
    EXPECT_EQ(written[0], c.line1);
    EXPECT_EQ(written[1], c.line2);
    EXPECT_EQ(written[18], "0");
  }
}

// A configuration file or drop file that is no file at all (a FIFO, a device) or more than a
// text file's cap: the error trap at once, with 75 "Path/File access error" or 7 "Out of
// Memory" and the reader's location, and the drop file left as it was.
TEST(LoadDropFile, NoFileOrTooBigEndsThroughTheTrap) {
  using Make = platform::testing::Unreadable;
  struct Case {
    const char* name;
    const char* file;  // nosc1.cfg or DOOR.SYS
    Make make;
    int number;
    int location;
  };
  const Case cases[] = {
      {"configuration file is a FIFO", "nosc1.cfg", Make::Fifo, 75, 0},
      {"configuration file is /dev/zero", "nosc1.cfg", Make::DevZero, 75, 0},
      {"configuration file over the cap", "nosc1.cfg", Make::TooBig, 7, 0},
      {"drop file is a FIFO", "DOOR.SYS", Make::Fifo, 75, 30},
      {"drop file is /dev/zero", "DOOR.SYS", Make::DevZero, 75, 30},
      {"drop file over the cap", "DOOR.SYS", Make::TooBig, 7, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    const std::filesystem::path path = door.dir.Path() / c.file;
    std::filesystem::remove(path);
    ASSERT_TRUE(platform::testing::PutUnreadable(
        path, c.make, TextFile(DoorSysLines()) + std::string(platform::kTextFileCap, ' ')));
    const std::string dropFileBefore =
        c.make == Make::TooBig || std::string_view(c.file) != "DOOR.SYS"
            ? door.machine.files.ReadAll("DOOR.SYS", 1 << 20)
            : std::string();
    Ending ending;
    ending.code = door.RunToEnd([&] {
      try {
        door.StartUp();
        EndCall(door.call, "N");
      } catch (const platform::DosError& error) {
        ReportError(door.call, error.Number(), error.Location());
      }
    });
    EXPECT_EQ(ending.code, 0);
    const std::string line = ErrorLogLine(c.number, c.location, door.machine.clock.Now());
    const std::string logged = door.machine.files.ReadAll("PORTIX.ERR");
    EXPECT_EQ(logged.substr(0, line.find(" AT ")), line.substr(0, line.find(" AT ")));
    EXPECT_NE(door.Row(20).find(ErrorMessageText(c.number)), std::string::npos);
    if (!dropFileBefore.empty()) {
      EXPECT_EQ(door.machine.files.ReadAll("DOOR.SYS", 1 << 20), dropFileBefore) << "untouched";
    }
  }
}

// A DOOR.SYS saved by an editor that ended it with a CR alone: "GR" CR is graphics mode
// "GR", and it goes back as "GR" CR LF.
TEST(LoadDropFile, ACarriageReturnAtTheVeryEndEndsTheLastLine) {
  std::vector<std::string> lines = DoorSysLines();
  lines.resize(20);  // line 20, the screen mode, is the last
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  bytes.resize(bytes.size() - 1);  // the LF after "GR"
  DoorCall door;
  door.machine.files.WriteAll("DOOR.SYS", bytes);
  const Ending ending = StartAndHangUp(door);
  EXPECT_EQ(ending.code, 0);
  EXPECT_EQ(ending.logged, "");
  EXPECT_EQ(door.call.caller.colourFlag, -1) << "GR: colour on";
  const std::vector<std::string> written = platform::SplitTextLines(ending.dropFile);
  ASSERT_GE(written.size(), 20u);
  EXPECT_EQ(written[19], "GR");
  EXPECT_NE(ending.dropFile.find("\r\nGR\r\n"), std::string::npos) << ending.dropFile;
  EXPECT_EQ(ending.dropFile.find("GR\r\r"), std::string::npos);
}

}  // namespace
}  // namespace doorkit
