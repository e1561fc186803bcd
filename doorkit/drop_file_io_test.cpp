// The drop files on disk: a PCBoard call through PCBOARD.DAT and the user file (DOS paths, the
// PCBDAT variable, records past the end, values that cannot be written), the GTUSER.BBS lines
// of the configuration file, the readers' location numbers, and text files as Linux BBSes
// write them.
#include "doorkit/drop_file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

#include "doorkit/door_test_call.h"
#include "doorkit/end_call.h"
#include "doorkit/sysop_keys.h"
#include "platform/system/text_number.h"

namespace doorkit {
namespace {

using testing::DoorCall;
using testing::TextFile;

// Overwrites bytes.size() bytes from offset on, so the record keeps its length as long as the
// field ends inside it; a field running past the end would make the record longer and spoil the
// length checks.
void Put(std::string& record, int offset, std::string_view bytes) {
  record.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
}
// Stores the value low byte first, as DOS integers are kept: 14 * 60 = 840 = 0x0348 in two bytes
// gives 0x48, then 0x03. Bits above the given size are dropped, and the caller must keep offset +
// size inside the record, because the index is not checked.
void PutLe(std::string& record, int offset, int value, int size) {
  for (int i = 0; i < size; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// PCBOARD.SYS for record 2 of the user file, 2400 baud on COM1, node 1, 60 minutes.
std::string PcboardSys(std::string_view speed = "2400 ", int recordNumber = 2) {
  // Starts as 128 blanks, so whatever is not put below stays a space. The tests compare the whole
  // 128 bytes, which makes this layout the expected result as well as the input.
  std::string r(128, ' ');
  // Two-character fields packed together: "-1" at 0, then " 0" at 2, 4 and 6. The one at 2 is the
  // field that turns into "-1" when a test sets printerOn.
  Put(r, 0, "-1 0 0 0 ");
  Put(r, 9, " 0");
  Put(r, 11, "Y");
  Put(r, 18, speed);
  // Counts user records from 1: record 2 covers bytes 400 to 799 of the user file. Passing 0 here
  // is how a test provokes error 63.
  PutLe(r, 23, recordNumber, 2);
  Put(r, 25, "JOHN");
  // Minutes since midnight, 840, the same moment as the "14:00" put at offset 84 - 28 = 56 below.
  PutLe(r, 52, 14 * 60, 2);
  // The write-back puts door.minutesOn at this offset, and door.minutesLeft over the 60 at offset
  // 109.
  PutLe(r, 54, 0, 2);
  Put(r, 56, "14:00");
  PutLe(r, 63, 150, 2);
  Put(r, 84, "JOHN DOE");
  PutLe(r, 109, 60, 2);
  PutLe(r, 111, 1, 1);
  Put(r, 125, "1");
  return r;
}

// A user record; `level` at offset 107.
std::string UserRecord(char fill, int level) {
  // The fill letter marks whose record a byte belongs to. With a different letter for each record,
  // a write that strays into a neighbour or into an unused part of the record shows up in the
  // comparison.
  std::string r(400, fill);
  Put(r, 0, "JOHN DOE                 ");
  Put(r, 25, "SPRINGFIELD             ");
  // Year, month, day in two digits each; the reader turns it into caller.lastCallDate as
  // "12-20-93".
  Put(r, 87, "931220");
  PutLe(r, 107, level, 1);
  PutLe(r, 110, 23, 1);
  return r;
}

std::string PcboardDat(const std::string& usersPath, std::size_t lines = 119) {
  std::vector<std::string> text(lines, "0");
  if (lines >= 29) text[28] = usersPath;
  return TextFile(text);
}

// How a run ended: the exit code from RunToEnd and the text of PORTIX.ERR. The text stays empty
// when no such file was written, which the tests take as "nothing was trapped".
struct Ending {
  int code = -1;
  std::string logged;
};

// Starts the call and hangs up at once (after `during` has run), with the error trap around
// both, as the door runs.
template <typename During>
Ending StartAndHangUp(DoorCall& door, During during,
                      std::string_view commandLine = "nosc1.cfg /FD") {
  Ending ending;
  // The start-up, the test's own step and the end of the call share one try block, so an error in
  // the write-back reaches the same trap as one in the loading. If StartUp fails or ends the
  // program, `during` does not run.
  ending.code = door.RunToEnd([&] {
    try {
      door.StartUp(commandLine);
      during();
      EndCall(door.call, "N");
    } catch (const platform::DosError& error) {
      ReportError(door.call, error.Number(), error.Location(), error.what());
    }
  });
  // A missing file is the normal case after a clean call, so it is tested for before reading.
  if (door.machine.files.Exists("PORTIX.ERR")) {
    ending.logged = door.machine.files.ReadAll("PORTIX.ERR");
  }
  return ending;
}
Ending StartAndHangUp(DoorCall& door) {
  return StartAndHangUp(door, [] {});
}

// Searches screen rows 1 to 23 one at a time, so a text broken over two rows is not found.
bool Shown(DoorCall& door, std::string_view text) {
  for (int row = 1; row <= 23; ++row) {
    if (door.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A PCBoard node in C:\PCB, with the user file in C:\PCB\MAIN named in PCBOARD.DAT.
struct PcboardNode {
  explicit PcboardNode(DoorCall& door, const std::string& dropFile = "C:\\PCB\\PCBOARD.SYS")
      : files(door.machine.files) {
    door.machine.env.Set("HANGDOOR_DRIVE_C", door.dir.Path().string());
    std::filesystem::create_directories(door.dir.Path() / "PCB" / "MAIN");
    files.WriteAll("nosc1.cfg", dropFile + "\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys());
    files.WriteAll("C:\\PCB\\PCBOARD.DAT", PcboardDat("C:\\PCB\\MAIN\\USERS"));
    // The caller is record 2 at level 110; records 1 and 3 are there to prove that the write-back
    // leaves the neighbours alone.
    files.WriteAll("C:\\PCB\\MAIN\\USERS",
                   UserRecord('a', 20) + UserRecord('b', 110) + UserRecord('c', 30));
  }
  std::string Users() const { return files.ReadAll("C:\\PCB\\MAIN\\USERS"); }
  // Refers to the file system inside the DoorCall, so the node must not be used after that door is
  // gone.
  const platform::FileSystem& files;
};

// Changes two fields during the call and then compares whole files against copies patched by hand.
// A byte written at the wrong place therefore fails the test, even where no field is checked by
// name.
TEST(PcboardCall, ReadsTheUserRecordAndWritesOnlyItBack) {
  DoorCall door;
  PcboardNode node(door);
  const std::string before = node.Users();
  const Ending ending = StartAndHangUp(door, [&] {
    door.call.caller.securityLevel = 111;
    door.call.caller.printerOn = -1;
  });
  EXPECT_EQ(ending.code, 0);
  EXPECT_EQ(ending.logged, "");
  const dropfiles::CallerRecord& caller = door.call.caller;
  EXPECT_EQ(caller.dropFileType, dropfiles::DropFileType::PcboardSys);
  EXPECT_EQ(caller.usersFilePath, "C:\\PCB\\MAIN\\USERS");
  EXPECT_EQ(caller.userName, "JOHN DOE");
  EXPECT_EQ(caller.city, "SPRINGFIELD");
  EXPECT_EQ(caller.lastCallDate, "12-20-93");
  EXPECT_EQ(door.port.opens, 1) << "a remote call on COM1";

  const std::string users = node.Users();
  ASSERT_EQ(users.size(), before.size());
  // Bytes 0 to 399 and from 800 on are records 1 and 3, which must come back unchanged.
  EXPECT_EQ(users.substr(0, 400), before.substr(0, 400));
  EXPECT_EQ(users.substr(800), before.substr(800));
  // The expected record is the old one with byte 107 alone changed, from 110 to 111.
  std::string record = before.substr(400, 400);
  PutLe(record, 107, 111, 1);
  EXPECT_EQ(users.substr(400, 400), record);
  const std::string sys = node.files.ReadAll("C:\\PCB\\PCBOARD.SYS");
  std::string expectedSys = PcboardSys();
  // Three changes are expected in PCBOARD.SYS: the printer field, the minutes used and the minutes
  // left. The two times are taken from the call itself instead of being fixed numbers.
  Put(expectedSys, 2, "-1");
  PutLe(expectedSys, 54, door.call.door.minutesOn, 2);
  PutLe(expectedSys, 109, door.call.door.minutesLeft, 2);
  EXPECT_EQ(sys, expectedSys);
}

// Level 1, the sysop takes 5 minutes and lowers the level twice, then drops the caller: the
// second Left only rings, and the write-back gives PCBoard the level and the time.
TEST(PcboardCall, TheLevelKeysCannotStopTheWriteBack) {
  DoorCall door;
  PcboardNode node(door);
  // Replaces the node's user file so that the caller starts at level 1, one step above the lowest
  // value the record's byte can hold.
  door.machine.files.WriteAll("C:\\PCB\\MAIN\\USERS",
                              UserRecord('a', 20) + UserRecord('b', 1) + UserRecord('c', 30));
  const std::string before = node.Users();
  const Ending ending = StartAndHangUp(door, [&] {
    // The codes carry the PC scan code in the high byte: Down, Left, Left, F8. The first Left
    // takes level 1 to 0; a second step down would give -1, which does not fit the byte at offset
    // 107.
    for (const int key : {0x5000, 0x4B00, 0x4B00, 0x4200}) HandleSysopKey(door.call, key);
  });
  EXPECT_EQ(ending.code, 0);
  EXPECT_EQ(ending.logged, "");
  const std::string users = node.Users();
  ASSERT_EQ(users.size(), before.size());
  std::string record = before.substr(400, 400);
  PutLe(record, 107, 0, 1);
  EXPECT_EQ(users.substr(400, 400), record);
  const std::string sys = node.files.ReadAll("C:\\PCB\\PCBOARD.SYS");
  ASSERT_EQ(sys.size(), 128u);
  // The low byte is enough to hold 55. The cast keeps the comparison unsigned, since plain char
  // may be signed.
  EXPECT_EQ(static_cast<unsigned char>(sys[109]), 55) << "60 minutes, 5 taken";
}

// Shows the order of search: PCBDAT wins when it is set, and the directory of PCBOARD.SYS is used
// when it is not.
TEST(PcboardCall, WherePcboardDatIsFound) {
  struct Case {
    const char* name;
    const char* pcbdat;  // empty: unset
    const char* datAt;   // where PCBOARD.DAT is written
    bool loads;
  };
  const Case cases[] = {
      {"beside PCBOARD.SYS", "", "C:\\PCB\\PCBOARD.DAT", true},
      {"named by PCBDAT", "C:\\ELSE\\MAIN.DAT", "C:\\ELSE\\MAIN.DAT", true},
      {"PCBDAT names a missing file", "C:\\ELSE\\NONE.DAT", "C:\\PCB\\PCBOARD.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    PcboardNode node(door);
    // Removes the file the node put there, so that PCBOARD.DAT exists at the case's own place and
    // nowhere else.
    door.machine.files.Delete("C:\\PCB\\PCBOARD.DAT");
    std::filesystem::create_directories(door.dir.Path() / "ELSE");
    door.machine.files.WriteAll(c.datAt, PcboardDat("C:\\PCB\\MAIN\\USERS"));
    if (*c.pcbdat) door.machine.env.Set("PCBDAT", c.pcbdat);
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.logged.empty(), c.loads) << ending.logged;
    // In the failing case a good PCBOARD.DAT does lie beside PCBOARD.SYS. The error shows that a
    // PCBDAT naming a missing file is not quietly replaced by it.
    if (!c.loads) {
      // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means
      // "starts with". The same test is used for the log texts further down.
      EXPECT_EQ(ending.logged.rfind("Portix: ERROR #  53  in Line 50 ", 0), 0u);
    }
  }
}

// Each case breaks one file of a working node. Whichever way the call ends, the exit code is 0,
// the port is never opened, the caller receives nothing and the user file keeps its bytes.
TEST(PcboardCall, BadFilesEndThroughTheTrapOrSilently) {
  struct Case {
    const char* name;
    std::function<void(DoorCall&)> damage;
    const char* logged;  // the start of the error line; empty when nothing is logged
  };
  const Case cases[] = {
      {"PCBOARD.DAT of 118 lines",
       [](DoorCall& d) {
         d.machine.files.WriteAll("C:\\PCB\\PCBOARD.DAT", PcboardDat("C:\\PCB\\MAIN\\USERS", 118));
       },
       "Portix: ERROR #  62  in Line 50 "},
      {"no user file", [](DoorCall& d) { d.machine.files.Delete("C:\\PCB\\MAIN\\USERS"); },
       "Portix: ERROR #  53  in Line 50 "},
      {"record number 0",
       [](DoorCall& d) {
         d.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys("2400 ", 0));
       },
       "Portix: ERROR #  63  in Line 50 "},
      {"no PCBOARD.SYS", [](DoorCall& d) { d.machine.files.Delete("C:\\PCB\\PCBOARD.SYS"); },
       "Portix: ERROR #  53  in Line 50 "},
      {"blank speed",
       [](DoorCall& d) { d.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys("     ")); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    PcboardNode node(door);
    c.damage(door);
    // Read after the damage is done, because one case deletes the user file; an empty string then
    // skips the comparison below.
    const std::string users = door.machine.files.Exists("C:\\PCB\\MAIN\\USERS") ? node.Users() : "";
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.logged.rfind(c.logged, 0), 0u) << ending.logged;
    // An empty prefix matches any text, so the check above proves nothing for the silent case and
    // the log has to be compared with "" as well.
    if (!*c.logged) {
      EXPECT_EQ(ending.logged, "");
    }
    if (!users.empty()) {
      EXPECT_EQ(node.Users(), users) << "the user file is not touched";
    }
    EXPECT_EQ(door.port.opens, 0);
    EXPECT_EQ(door.line.Received(), "");
  }
}

// Record 3 would start at byte 800, but the file ends at 400 + 100 = 500. The call still runs on
// zeros, and the write-back must neither extend the file nor touch the partial record 2.
TEST(PcboardCall, ARecordPastTheEndOfTheUserFileIsNotWritten) {
  DoorCall door;
  PcboardNode node(door);
  door.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys("2400 ", 3));
  const std::string users = UserRecord('a', 20) + UserRecord('b', 110).substr(0, 100);
  door.machine.files.WriteAll("C:\\PCB\\MAIN\\USERS", users);
  const Ending ending = StartAndHangUp(door);
  EXPECT_EQ(ending.logged, "");
  EXPECT_EQ(door.call.caller.securityLevel, 0) << "the missing bytes read as zeros";
  EXPECT_EQ(node.Users(), users);
  EXPECT_EQ(node.files.Length("C:\\PCB\\PCBOARD.SYS"), 128);
}

// Level 255 is raised to 256 during the call, one more than the byte at offset 107 of the user
// record can hold. USERS.SYS keeps the level in two bytes, where 256 would fit, yet the call must
// fail there too. No file may have been changed by the time the error is raised, otherwise the
// files would disagree about the caller.
TEST(PcboardCall, ALevelThatDoesNotFitItsByteIsTrappedWithEveryFileWhole) {
  for (const char* drop : {"C:\\PCB\\PCBOARD.SYS", "C:\\PCB\\USERS.SYS"}) {
    SCOPED_TRACE(drop);
    DoorCall door;
    PcboardNode node(door, drop);
    std::string usersSys(258, '\0');
    Put(usersSys, 40, "JOHN DOE");
    PutLe(usersSys, 145, 255, 2);
    door.machine.files.WriteAll("C:\\PCB\\USERS.SYS", usersSys);
    door.machine.files.WriteAll("C:\\PCB\\MAIN\\USERS", UserRecord('a', 20) + UserRecord('b', 255));
    const std::string users = node.Users();
    const Ending ending = StartAndHangUp(door, [&] { ++door.call.caller.securityLevel; });
    EXPECT_EQ(ending.logged.rfind("Portix: ERROR #  5  in Line 0 ", 0), 0u) << ending.logged;
    EXPECT_EQ(node.Users(), users);
    EXPECT_EQ(node.files.ReadAll("C:\\PCB\\PCBOARD.SYS"), PcboardSys());
    EXPECT_EQ(node.files.ReadAll("C:\\PCB\\USERS.SYS"), usersSys);
  }
}

TEST(UsersSysCall, ReadsUsersSysAndWritesAllThreeBack) {
  DoorCall door;
  PcboardNode node(door, "C:\\PCB\\USERS.SYS");
  // Filled with 1 instead of blanks or zeros, so that a stray write of either is noticed.
  std::string usersSys(258, '\x01');
  // The explicit length 9 keeps the zero byte after the name, where a plain literal would stop.
  // With 17 blanks the field is 26 bytes long, and the reader must end the name at the zero byte.
  Put(usersSys, 40, std::string("JOHN DOE\0", 9) + std::string(17, ' '));
  PutLe(usersSys, 145, 110, 2);
  PutLe(usersSys, 149, 23, 1);
  PutLe(usersSys, 220, 30, 2);
  door.machine.files.WriteAll("C:\\PCB\\USERS.SYS", usersSys);
  const std::string users = node.Users();
  const Ending ending = StartAndHangUp(door, [&] { door.call.door.timeAdjust = 5; });
  EXPECT_EQ(ending.logged, "");
  EXPECT_EQ(door.call.caller.userName, "JOHN DOE");
  EXPECT_EQ(door.call.caller.securityLevel, 110);
  const std::string written = node.files.ReadAll("C:\\PCB\\USERS.SYS");
  ASSERT_EQ(written.size(), 258u);
  EXPECT_EQ(written[39], 1);
  // The 30 minutes put at offset 220 plus the timeAdjust of 5 set during the call.
  EXPECT_EQ(written[220], 35);
  EXPECT_EQ(written.substr(0, 39), usersSys.substr(0, 39));
  EXPECT_EQ(node.Users().substr(0, 400), users.substr(0, 400));
  EXPECT_EQ(node.Users().substr(800), users.substr(800));
}

TEST(UsersSysCall, AMissingOrShortPcboardSysEndsTheCallWithItsMessage) {
  // -1 stands for a deleted file, 0 for an empty one, and 127 is one byte short of a full record.
  // All three must end alike: a message on the screen, nothing in PORTIX.ERR and no port opened.
  for (int length : {-1, 0, 127}) {
    SCOPED_TRACE(length);
    DoorCall door;
    PcboardNode node(door, "C:\\PCB\\USERS.SYS");
    door.machine.files.WriteAll("C:\\PCB\\USERS.SYS", std::string(258, ' '));
    if (length < 0) {
      door.machine.files.Delete("C:\\PCB\\PCBOARD.SYS");
    } else {
      door.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys().substr(0, length));
    }
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(ending.logged, "");
    EXPECT_TRUE(Shown(door, "Error reading PCBOARD.SYS"));
    EXPECT_EQ(door.port.opens, 0);
  }
}

TEST(GtUserCall, PortAndNodeFromTheConfigurationFile) {
  struct Case {
    const char* extra;  // lines 5 and on of nosc1.cfg
    std::int16_t comPort, node;
  };
  const Case cases[] = {{"", 1, 1}, {"2\r\n3\r\n", 2, 3}, {"0\r\n-5\r\n", 1, 1}, {"4\r\n", 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    DoorCall door;
    door.machine.files.WriteAll(
        "nosc1.cfg", std::string("gtuser.bbs\r\nThe Test BBS\r\nSam\r\nSysop\r\n") + c.extra);
    door.machine.files.WriteAll("gtuser.bbs", "5 JOHN DOE X 2400 ANSI 12-20-93 60 45 14:00\r\n");
    door.StartUp();
    EXPECT_EQ(door.call.caller.comPort, c.comPort);
    EXPECT_EQ(door.call.caller.nodeNumber, c.node);
    EXPECT_EQ(door.call.caller.userName, "JOHN DOE");
    // Taken after the start-up, so the comparison covers what the end of the call does to the
    // file.
    const std::string before = door.machine.files.ReadAll("gtuser.bbs");
    door.RunToEnd([&] { EndCall(door.call, "N"); });
    EXPECT_EQ(door.machine.files.ReadAll("gtuser.bbs"), before) << "never written back";
  }
}

TEST(LoadDropFile, EachReaderReportsItsOwnLocationForAMissingFile) {
  const struct {
    const char* name;
    int location;
  } kCases[] = {
      {"CALLINFO.BBS", 20}, {"DORINFO1.DEF", 40}, {"GTUSER.BBS", 45},
      {"PCBOARD.SYS", 50},  {"TRIBBS.SYS", 73},   {"SFDOORS.DAT", 120},
      {"CHAIN.TXT", 130},   {"USERINFO.DAT", 30}, {"DOOR32.SYS", 32},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    // USERINFO.DAT is read together with DOOR.SYS. With DOOR.SYS gone that case fails first at
    // location 30; the run after the loop leaves it in place and reaches 75.
    door.machine.files.Delete("DOOR.SYS");
    door.machine.files.WriteAll("nosc1.cfg", std::string(c.name) + "\r\nB\r\nS\r\nL\r\n");
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.logged.rfind(
                  "Portix: ERROR #  53  in Line" + platform::NumberText(c.location, true) + " ", 0),
              0u)
        << ending.logged;
  }
  // With its DOOR.SYS present, a missing USERINFO.DAT is reported at 75.
  DoorCall door;
  door.machine.files.WriteAll("nosc1.cfg", "USERINFO.DAT\r\nB\r\nS\r\nL\r\n");
  EXPECT_EQ(StartAndHangUp(door).logged.rfind("Portix: ERROR #  53  in Line 75 ", 0), 0u);
}

TEST(TextCalls, LfLinesAndLowerCaseNamesOnDiskAreReadAndWrittenBackWithCrLf) {
  struct Case {
    const char* configured;
    const char* onDisk;
    std::vector<std::string> lines;
    // The line the write-back must fill with the minutes left. It is checked as text because the
    // formats differ: DORINFO1.DEF gets " 60" with a leading blank, the others "60".
    std::size_t timeLine;  // the minutes-left line, 1-based
    const char* timeWritten;
  };
  const Case cases[] = {
      {"DORINFO1.DEF",
       "dorinfo1.def",
       {"BBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "DOE", "TOWN", "1", "20",
        "60"},
       12,
       " 60"},
      {"CALLINFO.BBS",
       "callinfo.bbs",
       {"JOHN DOE", "0", "TOWN", "20", "60", "COLOR", "PW",  "5", "0", "14:00", "14:00 12/21/93",
        "",         "",  "",     "",   "",   "",      "",    "",  "",  "",      "",
        "",         "",  "",     "",   "",   "",      "COM1"},
       5,
       "60"},
      {"SFDOORS.DAT", "Sfdoors.Dat", {"5", "JOHN DOE", "PW", "JOHN", "2400", "1", "60"}, 7, "60"},
      {"TRIBBS.SYS",
       "tribbs.sys",
       {"5", "JOHN DOE", "PW", "20", "N", "Y", "60", "", "", "", "1", "1", "2400", "2400"},
       7,
       "60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    DoorCall door;
    door.machine.files.WriteAll("nosc1.cfg",
                                std::string(c.configured) + "\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    std::string lf;
    for (const std::string& line : c.lines) lf += line + "\n";
    door.machine.files.WriteAll(c.onDisk, lf);
    // Sets the clock to the time and date that the CALLINFO.BBS case carries in its own lines.
    door.machine.clock.Set({1993, 12, 21, 14, 0, 0});
    const Ending ending = StartAndHangUp(door);
    EXPECT_EQ(ending.logged, "");
    EXPECT_EQ(door.call.caller.userName, "JOHN DOE");
    EXPECT_EQ(door.port.opens, 1) << "a remote call";
    const std::string written = door.machine.files.ReadAll(c.onDisk);
    // In "BBS\r\n" the LF is at 4 and the pair at 3, so the two sides agree. Were the first line
    // still ended by a bare LF with no pair in the file, the right side would wrap from npos to 0
    // and the check would fail.
    EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1) << "CR LF";
    EXPECT_EQ(platform::SplitTextLines(written).at(c.timeLine - 1), c.timeWritten);
  }
}

// DOOR32.SYS as a Linux BBS writes it beside the node: LF lines, a lower-case name. Comm type 2
// hands the door the caller's telnet socket by its descriptor, which the door then speaks
// telnet on. A descriptor that is no open socket is a clear error on the console and in
// PORTIX.ERR without /FD; with /FD (a BBS that hands over no socket and writes -1 runs the
// door on standard input and output) the call goes on there, and the log says so. The file
// is never written back.
TEST(Door32Calls, TheTelnetSocketOfLineTwoStandardInputAndOutputOrAClearError) {
  platform::testing::CallerLine telnet;  // the BBS's socket to the caller
  const int closedFd = ::dup(telnet.door());
  ::close(closedFd);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // Where the caller must end up: on the telnet socket, on standard input and output, nowhere
  // because of error 68, or at the local console.
  enum class Line { kSocket, kStdio, kError, kLocal };
  const struct {
    const char* name;
    const char* commandLine;
    int commType;
    int handle;
    Line line;
  } cases[] = {
      {"telnet on an open socket", "nosc1.cfg /FD", 2, telnet.door(), Line::kSocket},
      {"telnet on an open socket, no /FD", "nosc1.cfg", 2, telnet.door(), Line::kSocket},
      {"a descriptor that is closed", "nosc1.cfg", 2, closedFd, Line::kError},
      {"a pipe", "nosc1.cfg", 2, pipeEnds[0], Line::kError},
      {"no number at all", "nosc1.cfg", 2, -1, Line::kError},
      {"-1 with /FD", "nosc1.cfg /FD", 2, -1, Line::kStdio},
      {"a closed descriptor with /FD", "nosc1.cfg /fd", 2, closedFd, Line::kStdio},
      {"local", "nosc1.cfg", 0, 0, Line::kLocal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.machine.files.WriteAll("nosc1.cfg", "door32.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    const std::string file = std::to_string(c.commType) + "\n" + std::to_string(c.handle) +
                             "\n38400\nMystic BBS\n17\nJOHN DOE\nJD\n20\n45\n1\n3\n";
    door.machine.files.WriteAll("Door32.Sys", file);
    const Ending ending = StartAndHangUp(
        door,
        [&] {
          // Byte 255 is the telnet command byte, so sending it shows whether the output goes
          // through the telnet layer. The local case has no line to send on, and in the error
          // cases this step is not reached.
          if (c.line != Line::kLocal) door.call.machine.port.SendText("\xFFhi");
        },
        c.commandLine);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(door.call.caller.dropFileType, dropfiles::DropFileType::Door32Sys);
    EXPECT_EQ(door.call.caller.userName, "JOHN DOE");
    EXPECT_EQ(door.call.caller.nodeNumber, 3);
    EXPECT_EQ(door.machine.files.ReadAll("Door32.Sys"), file) << "never written back";
    if (c.line == Line::kError) {
      EXPECT_EQ(ending.logged.rfind("Portix: ERROR #  68  in Line 32 ", 0), 0u) << ending.logged;
      continue;
    }
    EXPECT_EQ(ending.logged, "");
    EXPECT_EQ(door.call.door.localMode, c.line == Line::kLocal ? 1 : 0);
    if (c.line == Line::kLocal) continue;
    // Both ends are read in each remote case, so a test fails when text reaches the right line but
    // also leaks to the other one.
    const std::string onStdio = door.line.Received();
    const std::string onSocket = telnet.Received();
    const bool noted = door.machine.log.Text().find(
                           "no open telnet socket: with /FD the caller "
                           "is on standard input and output") != std::string::npos;
    if (c.line == Line::kStdio) {
      EXPECT_NE(onStdio.find("\xFFhi"), std::string::npos) << onStdio;
      EXPECT_EQ(onSocket, "");
      EXPECT_TRUE(noted) << door.machine.log.Text();
      continue;
    }
    EXPECT_FALSE(noted);
    EXPECT_EQ(onStdio, "") << "standard input and output are not the caller's";
    // 255 251 1 is telnet's IAC WILL ECHO. It must be the first thing on the socket, ahead of any
    // text of the door.
    EXPECT_EQ(onSocket.rfind("\xFF\xFB\x01", 0), 0u) << "the telnet offers first";
    // A literal 255 in the data has to be sent twice, or the caller's client would take it and the
    // "h" for a command.
    EXPECT_NE(onSocket.find("\xFF\xFFhi"), std::string::npos) << "255 doubled";
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace doorkit

namespace doorkit {
namespace {

// hangdoor --check tries the drop file as the start-up loads it: a PCBOARD.SYS cut short
// still starts a PCBoard call, noted as the door notes it, where a USERS.SYS call needs it
// whole.
TEST(DropFileTrial, APcboardSysCutShortIsANoteUnlessUsersSysNeedsItWhole) {
  // Both drop files meet the same PCBOARD.SYS of 100 bytes; what differs is how much of it the
  // chosen format needs.
  const struct {
    const char* dropFile;
    bool starts;
  } kCases[] = {{"C:\\PCB\\PCBOARD.SYS", true}, {"C:\\PCB\\USERS.SYS", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dropFile);
    DoorCall door;
    PcboardNode node(door, c.dropFile);
    door.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys().substr(0, 100));
    const DropFileTrial trial =
        TryDropFile(door.machine.env, door.machine.files, door.machine.clock, c.dropFile);
    EXPECT_EQ(trial.problem.empty(), c.starts) << trial.problem;
    if (!c.starts) continue;
    ASSERT_EQ(trial.notes.size(), 1u);
    EXPECT_EQ(trial.notes[0],
              "PCBOARD.SYS has 100 of its 128 bytes: the other 28 read as zeros, and the "
              "write-back does not add them");
  }
}

// What the sysop's log says of a call: each line names what happened to the drop file and what
// was wrong with it.
TEST(SysopLogLines, SayWhatBecameOfTheDropFileAndWhatWasWrong) {
  int pipeEnds[2];  // a descriptor that is open and no socket
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // Returns a set-up step for later, so the two numbers are captured by copy; the parameters are
  // gone by the time the step runs.
  const auto door32 = [](int commType, int handle) {
    return [=](DoorCall& d) {
      d.machine.files.WriteAll("nosc1.cfg", "door32.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
      d.machine.files.WriteAll("Door32.Sys", std::to_string(commType) + "\n" +
                                                 std::to_string(handle) +
                                                 "\n38400\nMystic BBS\n17\nJOHN DOE\nJD\n20\n45"
                                                 "\n1\n3\n");
    };
  };
  // Builds a working node and then applies the damage, in that order, since the node would
  // overwrite a file damaged earlier. The node object ends with the step, but its files and the
  // drive mapping stay with the door.
  const auto pcboard = [](std::function<void(DoorCall&)> damage) {
    return [=](DoorCall& d) {
      PcboardNode node(d);
      damage(d);
    };
  };
  const struct {
    const char* name;
    std::function<void(DoorCall&)> setUp;
    std::function<void(DoorCall&)> during;
    // A function of the door instead of a fixed text, because many of the lines contain the test
    // directory, which is known once the door exists.
    std::function<std::string(DoorCall&)> line;  // how one of the lines logged starts
    const char* commandLine = "nosc1.cfg /FD";
  } kCases[] = {
      {"a DOOR32.SYS call is never written back", door32(0, 0), [](DoorCall&) {},
       [](DoorCall&) {
         return std::string(
             "end of call: JOHN DOE on node 3, 0 minutes used, drop file left as the BBS "
             "wrote it");
       }},
      {"error 68 names the descriptor", door32(2, pipeEnds[0]), [](DoorCall&) {},
       [&](DoorCall& d) {
         // The log gives the name as configured, in capitals, and then the path with the spelling
         // found on disk.
         return "error 68 (Device unavailable) at location 32: DOOR32.SYS \"DOOR32.SYS\" (" +
                d.dir.Path().string() + "/Door32.Sys): descriptor " + std::to_string(pipeEnds[0]) +
                " (line 2) is no open telnet socket";
       },
       "nosc1.cfg"},  // with /FD such a descriptor falls back to standard input and output
      {"the refusal lists DOOR32.SYS",
       [](DoorCall& d) {
         d.machine.files.WriteAll("nosc1.cfg", "door.bak\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
       },
       [](DoorCall&) {},
       [](DoorCall& d) {
         return "refused drop file \"DOOR.BAK\" (would be " + d.dir.Path().string() +
                "/DOOR.BAK, which does not exist) (line 1 of the node configuration file): its "
                "name is none of USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, "
                "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS";
       }},
      {"one minute", [](DoorCall&) {}, [](DoorCall& d) { d.machine.clock.AdvanceSeconds(60); },
       [](DoorCall&) {
         return std::string(
             "end of call: JOHN DOE on node 1, 1 minute used, drop file written back");
       }},
      {"a PCBOARD.SYS of 100 bytes", pcboard([](DoorCall& d) {
         d.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys().substr(0, 100));
       }),
       [](DoorCall&) {},
       [](DoorCall& d) {
         const std::string dir = d.dir.Path().string();
         return "drop file PCBOARD.SYS \"C:\\PCB\\PCBOARD.SYS\" (" + dir +
                "/PCB/PCBOARD.SYS; HANGDOOR_DRIVE_C=" + dir +
                ") loaded with defects: PCBOARD.SYS has 100 of its 128 bytes: the other 28 read "
                "as zeros, and the write-back does not add them; the caller is ";
       }},
      {"a user record past the end of the user file", pcboard([](DoorCall& d) {
         // The caller is record 3 while the file holds 500 bytes, so none of the record's 400
         // bytes exist and the note must say 0, not 100.
         d.machine.files.WriteAll("C:\\PCB\\PCBOARD.SYS", PcboardSys("2400 ", 3));
         d.machine.files.WriteAll("C:\\PCB\\MAIN\\USERS",
                                  UserRecord('a', 20) + UserRecord('b', 110).substr(0, 100));
       }),
       [](DoorCall&) {},
       [](DoorCall& d) {
         const std::string dir = d.dir.Path().string();
         return "drop file PCBOARD.SYS \"C:\\PCB\\PCBOARD.SYS\" (" + dir +
                "/PCB/PCBOARD.SYS; HANGDOOR_DRIVE_C=" + dir +
                ") loaded with defects: record 3 of the user file \"C:\\PCB\\MAIN\\USERS\" (" +
                dir + "/PCB/MAIN/USERS; HANGDOOR_DRIVE_C=" + dir +
                ") has 0 of its 400 bytes: the other 400 read as zeros, and the write-back does "
                "not add them; the caller is \"JOHN DOE\" on node 1 with 60 minutes";
       }},
      {"error 62 says how many lines PCBOARD.DAT has", pcboard([](DoorCall& d) {
         d.machine.files.WriteAll("C:\\PCB\\PCBOARD.DAT", PcboardDat("C:\\PCB\\MAIN\\USERS", 40));
       }),
       [](DoorCall&) {},
       [](DoorCall&) {
         return std::string(
             "error 62 (Input Past End) at location 50: PCBOARD.DAT has 40 lines of the 119 "
             "PCBoard writes");
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    c.setUp(door);
    StartAndHangUp(
        door, [&] { c.during(door); }, c.commandLine);
    const std::string expected = c.line(door);
    bool found = false;
    // Other lines may be logged around the expected one, so one match anywhere is enough.
    // Comparing the start alone lets an expected text stop early, as the one ending in "the caller
    // is " does.
    for (const auto& entry : door.machine.log.entries) found |= entry.text.rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << "expected: " << expected << "\nlogged:\n" << door.machine.log.Text();
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace doorkit
