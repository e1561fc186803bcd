// The door's start-up and the ANSI probe.
#include "doorkit/start_door.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "doorkit/door_test_call.h"
#include "doorkit/end_call.h"
#include "doorkit/input.h"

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

TEST(StartDoor, TheConfigurationFileIsTheOneTheBbsNamedThenAnyCase) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // name on disk, BBS name in it
    const char* commandLine;
    const char* bbsRead;
  } cases[] = {
      {"as named", {{"nosc1.cfg", "Lower BBS"}}, "nosc1.cfg /FD", "Lower BBS"},
      {"as named, beside its upper-case twin",
       {{"nosc1.cfg", "Lower BBS"}, {"NOSC1.CFG", "Upper BBS"}},
       "nosc1.cfg /FD",
       "Lower BBS"},
      {"named in upper case",
       {{"nosc1.cfg", "Lower BBS"}, {"NOSC1.CFG", "Upper BBS"}},
       "NOSC1.CFG /FD",
       "Upper BBS"},
      {"only in another case", {{"Nosc1.Cfg", "Mixed BBS"}}, "nosc1.cfg /FD", "Mixed BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.machine.files.Delete("nosc1.cfg");
    for (const auto& [file, bbs] : c.files) {
      std::ofstream(file, std::ios::binary) << "door.sys\r\n" << bbs << "\r\nSam\r\nSysop\r\n";
    }
    door.StartUp(c.commandLine);
    EXPECT_EQ(door.call.caller.bbsName, c.bbsRead);
  }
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

// A drop file that names no port (a local logon, or port 0) is a local call without /FD. With
// /FD the caller is on standard input and output, where a Linux BBS puts a local sysop too:
// the call runs there, and the log says why.
TEST(StartDoor, NoPortInTheDropFileIsLocalWithoutFDAndAStandardStreamsCallWithIt) {
  const struct {
    const char* name;
    const char* configured;  // line 1 of nosc1.cfg
    const char* commandLine;
    bool localMode;
    bool portOpen;
  } cases[] = {
      {"DOOR.SYS COM0:", "door.sys", "nosc1.cfg", true, false},
      {"DOOR.SYS COM0: with /FD", "door.sys", "nosc1.cfg /FD", false, true},
      {"SFDOORS.DAT port 0", "sfdoors.dat", "nosc1.cfg", false, false},
      {"SFDOORS.DAT port 0 with /FD", "sfdoors.dat", "nosc1.cfg /fd", false, true},
      {"LOCAL /FD", "door.sys", "LOCAL /FD", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = "COM0:";
    DoorCall door(lines);
    door.machine.files.WriteAll("nosc1.cfg",
                                std::string(c.configured) + "\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    door.machine.files.WriteAll("SFDOORS.DAT",
                                "5\r\nJOHN DOE\r\nPW\r\nJOHN\r\n2400\r\n0\r\n60\r\n");
    door.StartUp(c.commandLine);
    EXPECT_EQ(door.call.door.localMode, c.localMode ? 1 : 0);
    EXPECT_EQ(door.port.IsOpen(), c.portOpen);
    const bool noted = door.machine.log.Text().find(
                           "with /FD the call runs on standard input "
                           "and output") != std::string::npos;
    EXPECT_EQ(noted, c.portOpen) << door.machine.log.Text();
    if (!c.portOpen) continue;
    door.call.machine.port.SendText("hello");
    EXPECT_NE(door.Sent().find("hello"), std::string::npos) << door.Sent();
    door.line.HangUp();
    EXPECT_TRUE(door.call.machine.port.CarrierLost()) << "the hang-up is noticed";
  }
}

// "local", "fd" and digits inside the configuration file's path switch nothing: the call is
// remote and its drop file is written back at the end.
TEST(StartDoor, NothingInsideThePathIsASwitch) {
  for (const char* path : {"usr/local/etc/nosc1.cfg", "srv/fdoors/n/5/nosc1.cfg"}) {
    SCOPED_TRACE(path);
    DoorCall door;
    std::filesystem::create_directories(door.dir.Path() /
                                        std::filesystem::path(path).parent_path());
    door.machine.files.WriteAll(path, "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    std::string lf;
    for (const std::string& line : DoorSysLines()) lf += line + "\n";
    door.machine.files.WriteAll("DOOR.SYS", lf);
    door.StartUp(std::string(path) + " /FD");
    EXPECT_EQ(door.call.door.localMode, 0);
    EXPECT_EQ(door.call.door.useFossil, 1);
    EXPECT_EQ(door.call.door.irqNumber, 0);
    EXPECT_EQ(door.call.caller.userName, "JOHN DOE");
    EXPECT_EQ(door.RunToEnd([&] { EndCall(door.call, "N"); }), 0);
    EXPECT_NE(door.machine.files.ReadAll("DOOR.SYS").find("JOHN DOE\r\n"), std::string::npos)
        << "written back";
  }
}

// "--drop-file PATH" names the drop file in place of the configuration file's line 1, with
// the same checks as a path from the file.
TEST(StartDoor, TheDropFileNamedOnTheCommandLine) {
  const struct {
    const char* name;
    const char* commandLine;
    const char* userName;  // nullptr: the start ends
    const char* logged;    // in the sysop's log
  } cases[] = {
      {"a DOOR.SYS of the node", "nosc1.cfg /FD --drop-file node3/door.sys", "JANE ROE", ""},
      {"the configuration file's", "nosc1.cfg /FD", "JOHN DOE", ""},
      {"a directory", "nosc1.cfg /FD --drop-file node4/DOOR.SYS", nullptr, "error 53"},
      {"over the cap", "nosc1.cfg /FD --drop-file node5/DOOR.SYS", nullptr, "error 7 "},
      {"no path", "nosc1.cfg /FD --drop-file", nullptr, "(--drop-file on the command line)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    std::filesystem::create_directories(door.dir.Path() / "node3");
    std::filesystem::create_directories(door.dir.Path() / "node4" / "DOOR.SYS");
    std::vector<std::string> lines = DoorSysLines();
    lines[9] = "JANE ROE";
    door.machine.files.WriteAll("node3/DOOR.SYS", testing::TextFile(lines));
    std::filesystem::create_directories(door.dir.Path() / "node5");
    door.machine.files.WriteAll("node5/DOOR.SYS",
                                std::string(platform::kTextFileCap + 1, 'x') + "\r\n");
    const int code = door.RunToEnd([&] {
      try {
        door.StartUp(c.commandLine);
      } catch (const platform::DosError& error) {
        ReportError(door.call, error.Number(), error.Location(), error.what());
      }
      if (c.userName) {
        EXPECT_EQ(door.call.caller.userName, c.userName);
      }
      EndCall(door.call, "N");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(door.machine.files.Exists("PORTIX.ERR"),
              std::string_view(c.logged).starts_with("error"));
    EXPECT_NE(door.machine.log.Text().find(c.logged), std::string::npos) << door.machine.log.Text();
  }
}

// A local call needs someone at the console: with a headless console, whether the command
// line or a drop file's port or speed made the call local, the door ends at once through the
// error trap and says why. A remote call and a local one at a terminal go on.
TEST(StartDoor, ALocalCallWithNobodyAtTheConsoleEndsAtOnce) {
  struct Case {
    const char* label;
    std::string comPort;
    std::string commandLine;
    bool headless;
    bool ends;
  };
  const Case cases[] = {
      {"COM0 headless", "COM0:", "nosc1.cfg", true, true},
      {"garbage port headless", "C\x01OM\xFF", "nosc1.cfg", true, true},
      {"LOCAL headless", "COM1:", "LOCAL", true, true},
      {"COM0 at a terminal", "COM0:", "nosc1.cfg", false, false},
      {"remote headless", "COM1:", "nosc1.cfg /FD", true, false},
      // With /FD the caller is on standard input and output whatever port the drop file names.
      {"COM0 headless with /FD", "COM0:", "nosc1.cfg /FD", true, false},
      {"garbage port headless with /FD", "C\x01OM\xFF", "nosc1.cfg /FD", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = c.comPort;
    DoorCall door(lines);
    door.machine.console.headless = c.headless;
    const std::string before = door.machine.files.ReadAll("DOOR.SYS");
    bool ended = false;
    try {
      door.StartUp(c.commandLine);
    } catch (const platform::ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(ended, c.ends);
    if (!c.ends) continue;
    EXPECT_NE(door.machine.log.Text().find("no console to play it at"), std::string::npos)
        << door.machine.log.Text();
    EXPECT_NE(door.machine.files.ReadAll("PORTIX.ERR").find("ERROR #  68 "), std::string::npos);
    EXPECT_EQ(door.machine.files.ReadAll("DOOR.SYS"), before) << "left as the BBS wrote it";
    EXPECT_LE(door.machine.clock.MonotonicMs(), 5000) << "no wait for a key nobody can type";
  }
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

// The caller's terminal answering the probe as the door sleeps: `first` to the cursor request,
// `second` to the UTF-8 question, each once; `sent` gathers what the door sent.
struct ProbeAnswers {
  std::string sent;
  bool answered = false;  // the cursor request came
  bool asked = false;     // the UTF-8 question came
};
void AnswerTheProbe(DoorCall& door, ProbeAnswers& answers, std::string first, std::string second) {
  answers.sent = door.line.Received();
  door.machine.clock.onWait = [&door, &answers, first = std::move(first),
                               second = std::move(second)] {
    answers.sent += door.line.Received();
    if (!answers.answered && answers.sent.find("\x1B[6n") != std::string::npos) {
      answers.answered = true;
      door.line.Type(first);
    }
    if (!answers.asked && answers.sent.find(kUtf8Question) != std::string::npos) {
      answers.asked = true;
      door.line.Type(second);
    }
  };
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

// The probe's wait is over as soon as a whole cursor report is in (both of them when the
// character set is asked too); anything less is waited for the whole two seconds and then
// read as ever, where a "[" alone is enough.
TEST(ProbeWait, EndsWithTheWholeAnswerAndNotBefore) {
  struct Case {
    const char* name;
    const char* charset;  // HANGDOOR_CHARSET
    std::string answer;   // typed at the first wait, then at the question
    std::string second;
    bool waitsInFull;
    std::int16_t ansi;
  };
  const Case cases[] = {
      {"a whole report", "", "\x1B[12;40R", "", false, -1},
      {"keys, then a whole report", "", "ab\x1B[3;7R", "", false, -1},
      {"both reports of the character-set question", "auto", "\x1B[5;10R", "\x1B[5;11R", false, -1},
      {"no answer", "", "", "", true, 0},
      {"a report cut short", "", "\x1B[12;4", "", true, -1},
      {"a lone [", "", "[", "", true, -1},
      {"a report without its row", "", "\x1B[;40R", "", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    if (*c.charset) door.machine.env.Set("HANGDOOR_CHARSET", c.charset);
    door.StartUp();
    ProbeAnswers answers;
    AnswerTheProbe(door, answers, c.answer, c.second);
    const std::int64_t start = door.machine.clock.MonotonicMs();
    DetectAnsi(door.call);
    const std::int64_t waited = door.machine.clock.MonotonicMs() - start;
    EXPECT_EQ(door.call.caller.ansiFlag, c.ansi);
    if (c.waitsInFull) {
      EXPECT_EQ(waited, platform::PauseLengthMs(2));
    } else {
      EXPECT_LT(waited, platform::PauseLengthMs(2));
    }
    EXPECT_EQ(door.call.machine.port.BytesWaiting(), 0);
  }
}

// A terminal on a slow line answers after the probe stopped waiting, or starts its answer
// just before: the answer never reaches the first prompt, the caller's typing after it does.
TEST_F(Probe, ALateAnswerIsNeverTyped) {
  struct Case {
    const char* name;
    std::string inTime;  // arrives during the probe's wait
    // arrives at the first prompt, one piece a wait, with the caller's entry after it
    std::vector<std::string> late;
  };
  const Case cases[] = {
      {"all of it late", "", {"\x1B[24;80Ry\r"}},
      {"its ESC in time", "\x1B", {"[3;1Ry\r"}},
      {"split up", "", {"\x1B[2", "4;8", "0R", "y\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall late;
    late.StartUp();
    late.line.Received();
    late.machine.clock.onWait = [&] {
      if (!c.inTime.empty() && late.line.Received().find("\x1B[6n") != std::string::npos) {
        late.line.Type(c.inTime);
      }
    };
    DetectAnsi(late.call);
    EXPECT_EQ(late.call.caller.ansiFlag, 0) << "no answer within the wait";
    std::deque<std::string> chunks(c.late.begin(), c.late.end());
    late.machine.clock.onWait = [&] {
      if (!chunks.empty()) {
        late.line.Type(chunks.front());
        chunks.pop_front();
      }
    };
    LineInput entry;
    entry.maxLen = 2;
    entry.autoEnter = true;
    EXPECT_EQ(InputLine(late.call, entry), "y");
  }
}

// HANGDOOR_CHARSET: the caller's terminal as it moves for the character-set question.
struct CharsetCase {
  const char* name;
  const char* choice;              // HANGDOOR_CHARSET
  std::string firstAnswer;         // to the position request
  std::string secondAnswer;        // to the character-set question; empty: none
  platform::CallerCharset result;  // what the call then uses
  bool asked;                      // the question went out
};

TEST(CallerCharset, TheProbeFindsOutWhetherTheTerminalTakesUtf8) {
  const CharsetCase cases[] = {
      {"auto, a UTF-8 terminal", "auto", "\x1B[5;10R", "\x1B[5;11R", platform::CallerCharset::kUtf8,
       true},
      {"auto, a code page 437 terminal", "AUTO", "\x1B[5;10R", "\x1B[5;12R",
       platform::CallerCharset::kCp437, true},
      {"auto, no second answer", "auto", "\x1B[5;10R", "", platform::CallerCharset::kCp437, true},
      {"auto, wrapped to the next row", "auto", "\x1B[5;80R", "\x1B[6;1R",
       platform::CallerCharset::kCp437, true},
      {"auto, no ANSI: nothing asked", "auto", "", "", platform::CallerCharset::kCp437, false},
      {"auto, a broken first answer", "auto", "\x1B[5R", "", platform::CallerCharset::kCp437,
       false},
      {"cp437 is the default", "", "\x1B[5;10R", "\x1B[5;11R", platform::CallerCharset::kCp437,
       false},
      {"unknown is cp437", "latin1", "\x1B[5;10R", "\x1B[5;11R", platform::CallerCharset::kCp437,
       false},
      {"utf-8 needs no question", "utf-8", "\x1B[5;10R", "", platform::CallerCharset::kUtf8, false},
  };
  for (const CharsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    if (*c.choice) door.machine.env.Set("HANGDOOR_CHARSET", c.choice);
    door.StartUp();
    ProbeAnswers answers;
    AnswerTheProbe(door, answers, c.firstAnswer, c.secondAnswer);
    DetectAnsi(door.call);
    std::string& sent = answers.sent;
    sent += door.Received();
    EXPECT_EQ(door.call.caller.ansiFlag, c.firstAnswer.empty() ? 0 : -1);
    EXPECT_EQ(door.call.door.callerCharset, c.result);
    EXPECT_EQ(answers.asked, c.asked);
    if (c.asked) {
      EXPECT_EQ(sent, std::string(" \x1B[6n") + std::string(kUtf8Question) +
                          EraseUtf8Question(*FindCursorReport(c.firstAnswer)));
    } else {
      EXPECT_EQ(sent, " \x1B[6n") << "the probe as it has always been";
    }
    door.call.machine.port.SendText("\xC9");
    EXPECT_EQ(door.Received(), c.result == platform::CallerCharset::kUtf8 ? "\u2554" : "\xC9");
  }
}

TEST(CallerCharset, CursorReportsAndTheQuestionsPieces) {
  EXPECT_EQ(FindCursorReport("x\x1B[12;40Ry")->row, 12);
  EXPECT_EQ(FindCursorReport("\x1B[A\x1B[3;7R")->column, 7);
  for (const char* none : {"", "\x1B[12;40", "\x1B[;5R", "\x1B[5R", "[1;1R", "\x1B[1;1;1R"}) {
    EXPECT_FALSE(FindCursorReport(none)) << none;
  }
  EXPECT_EQ(EraseUtf8Question({5, 10}), "\x1B[5;10H\x1B[0m  \x1B[5;10H");
  EXPECT_TRUE(TakesUtf8({5, 10}, {5, 11}));
  EXPECT_FALSE(TakesUtf8({5, 10}, {5, 12}));
  EXPECT_FALSE(TakesUtf8({5, 10}, {5, 10}));
  EXPECT_FALSE(TakesUtf8({5, 80}, {6, 1}));
}

// The caller's bytes as InputLine gets them: DEL as Backspace, escape sequences and lone ESCs
// gone, whatever the probe is waiting for; the probe's answer is one of those sequences.
TEST(CallerKeys, DelIsBackspaceAndEscapeSequencesAreTakenOut) {
  struct Case {
    const char* name;
    bool expecting;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"keys go through", false, "ab 1\r\b", "ab 1\r\b"},
      {"DEL is Backspace", false, "a\x7F", "a\b"},
      {"the probe's answer", true, "\x1B[12;40R", ""},
      {"an answer nobody waits for", false, "\x1B[1;1Rab", "ab"},
      {"the answer between keys", true, "a\x1B[1;1Rb", "ab"},
      {"two answers", true, "\x1B[1;1R\x1B[2;2R", ""},
      {"xterm cursor keys", true, "\x1B[A\x1B[B\x1B[C\x1B[Dx", "x"},
      {"VT100 application cursor keys", false,
       "\x1BOA\x1BOD"
       "y",
       "y"},
      {"F1-F4, VT100 and xterm", false, "\x1BOP\x1BOS\x1B[11~", ""},
      {"F5-F12, VT220 and xterm", false, "\x1B[15~\x1B[17~\x1B[24~", ""},
      {"modified keys", false, "\x1B[1;5A\x1B[3;2~\x1BO2P", ""},
      {"Home, End, Insert, Delete, PgUp", false, "\x1B[H\x1B[F\x1B[2~\x1B[3~\x1B[5~", ""},
      {"the Linux console's F1", false, "\x1B[[Az", "z"},
      {"ESC and a letter: the letter", false, "\x1Bq", "q"},
      {"ESC ESC and an arrow", false, "\x1B\x1B[A", ""},
      {"a lone ESC before ENTER", false, "\x1B\r", "\r"},
      {"a sequence cut by ENTER", false, "\x1B[12\r", "\r"},
      {"ESC [ R", true, "\x1B[R", ""},
      {"a long report", true, "\x1B[123456;1234567R", ""},
      {"keys typed before it", true, "hi\x1B[5;5R", "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerKeys keys;
    if (c.expecting) keys.ExpectProbeAnswer();
    std::string out;
    for (char ch : c.in) {
      keys.Feed(static_cast<std::uint8_t>(ch), 1000);
      while (keys.Ready()) out += static_cast<char>(keys.Take());
    }
    EXPECT_EQ(out, c.out);
  }
}

// An ESC waits kLoneEscMs for its sequence: after that it was a lone ESC and the next bytes
// are typed, even "[" and "A"; within it, pieces of a sequence arriving apart still join.
// The probe's answer that began in time waits as long as it takes.
TEST(CallerKeys, ALoneEscIsDecidedAfterAShortTime) {
  const auto feed = [](CallerKeys& keys, std::string_view bytes, std::int64_t at) {
    std::string out;
    for (char ch : bytes) keys.Feed(static_cast<std::uint8_t>(ch), at);
    while (keys.Ready()) out += static_cast<char>(keys.Take());
    return out;
  };
  CallerKeys keys;
  EXPECT_EQ(feed(keys, "\x1B", 0), "");
  EXPECT_EQ(feed(keys, "[A", CallerKeys::kLoneEscMs + 1), "[A");
  EXPECT_EQ(feed(keys, "\x1B", 5000), "");
  EXPECT_EQ(feed(keys, "[", 5100), "");
  EXPECT_EQ(feed(keys, "A", 5200), "");
  EXPECT_EQ(feed(keys, "k", 5300), "k");

  CallerKeys probe;
  probe.ProbeAnswerBegun();
  EXPECT_TRUE(probe.ExpectingProbeAnswer());
  EXPECT_EQ(feed(probe, "[24;80R", 60'000), "");
  EXPECT_FALSE(probe.ExpectingProbeAnswer());
  EXPECT_EQ(feed(probe, "n", 60'001), "n");
}

}  // namespace
}  // namespace doorkit
