// The text drop files other than DOOR.SYS: a hand-made file of each format read into the
// record and written back byte for byte, the sysop's changes landing on their lines only, and
// each format's markers and conversions as tables of cases.
#include "dropfiles/text_drop_files.h"

#include <gtest/gtest.h>

#include "dropfiles/door_sys.h"
#include "platform/files/file_system.h"
#include "platform/system/errors.h"

namespace dropfiles {
namespace {

// Every reader gets this fixed moment, so no test depends on the real clock. Expected values are
// derived from it: "14:40" and minute 880 (14 * 60 + 40) where a format gives no logon time,
// "12-21-93" where today stands in for the previous call, and the ten minutes GTUSER.BBS takes off
// for a 14:30 logon. Changing it means changing all of those.
const platform::LocalTime kNow{1993, 12, 21, 14, 40, 9};

// Builds the exact bytes a writer must give. The last line gets its CR LF too, so comparing with
// this also catches a missing final line end.
std::string Bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::string> With(std::vector<std::string> lines, std::size_t n, std::string text) {
  lines.at(n - 1) = std::move(text);
  return lines;
}

// Splits written bytes back into lines so that a test can look at one line or count them. The CR
// LF after the last line adds no empty line: a 36-line file counts as 36.
std::vector<std::string> Lines(const std::string& bytes) {
  return platform::SplitTextLines(bytes);
}

// The sysop took ten of the 60 minutes; 20 minutes on.
const WriteBackValues kTaken{.minutesLeft = 50, .minutesOn = 20, .timeAdjust = 10};

// ---- CALLINFO.BBS

const std::vector<std::string> kCallInfo = {
    "JOHN Q PUBLIC",    // 1
    "0",                // 2 speed code: 2400
    "SPRINGFIELD, IL",  // 3
    "110",              // 4 level
    "60",               // 5 minutes left
    "COLOR",            // 6
    "SECRET",           // 7
    "17",               // 8 record
    "12",               // 9 minutes used
    "14:28",            // 10
    "14:28 12/21/93",   // 11 logon
    "ABC",              // 12 conferences
    "3",                // 13
    "9999",             // 14
    "150",              // 15
    "5000",             // 16
    "217-555-1212",     // 17
    "12/20/93 18:05",   // 18 last call
    "NOVICE",           // 19
    "Z",                // 20
    "12/20/93",         // 21
    "42",               // 22 times on
    "23",               // 23 page length
    "0",                // 24
    "5",                // 25 uploads
    "12",               // 26 downloads
    "8  { Databits }",  // 27
    "REMOTE",           // 28
    "COM2",             // 29
    "01/15/65",         // 30
    "19200",            // 31
    "FALSE",            // 32
    "MNP/V.42bis",      // 33
    "12/21/93 14:28",   // 34
    "3",                // 35 node
    "0",                // 36
};

TEST(CallInfo, ReadsTheFileAndWritesItBackUnchanged) {
  CallerRecord r;
  ReadCallInfo(kCallInfo, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::CallInfoBbs);
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.minutesAllowed, 60);
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.recordNumber, 17);
  EXPECT_EQ(r.logonTimeText, "14:28");
  EXPECT_EQ(r.logonMinute, 868);
  EXPECT_EQ(r.lastCallDate, "12-20-93");
  EXPECT_EQ(r.lastCallDateText, "12/20/93 18:05");
  EXPECT_EQ(r.timesOn, 42);
  EXPECT_EQ(r.pageLength, 23);
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.lockedRate, "19200");
  EXPECT_EQ(r.errorCorrected, -1);
  EXPECT_EQ(r.nodeNumber, 3);
  EXPECT_EQ(r.localDisplay, -1);
  EXPECT_EQ(WriteCallInfo(r, {.minutesLeft = 60, .minutesOn = 12}), Bytes(kCallInfo));

  // One field changed in the record and two times passed in may alter three lines: 4, 5 and 9. The
  // whole file is compared, so a change that leaks into another line fails here.
  r.securityLevel = 111;
  std::vector<std::string> expected = With(kCallInfo, 4, "111");
  expected[4] = "50";  // minutes left
  expected[8] = "20";  // minutes on
  EXPECT_EQ(WriteCallInfo(r, kTaken), Bytes(expected));
}

TEST(CallInfo, SpeedCodesAndLocalMarkers) {
  const struct {
    std::size_t line;
    const char* text;
    const char* baudRate;
    const char* line2Written;
  } kCases[] = {
      {2, "0", "2400", "0"},          {2, "1", "300", "1"},        {2, "2", "1200", "2"},
      {2, "3", "9600", "3"},          {2, "4", "19200", "4"},      {2, "5", "LOCAL", "5"},
      {2, "38400", "38400", "38400"}, {2, "6", "6", "6"},          {2, "", "", ""},
      {28, "LOCAL", "LOCAL", "5"},    {28, "local", "LOCAL", "5"}, {28, "LOCAL ONLY", "2400", "0"},
      {29, "COM0", "LOCAL", "5"},     {29, "COM16", "LOCAL", "5"}, {29, "", "LOCAL", "5"},
  };
  for (const auto& c : kCases) {
    CallerRecord r;
    ReadCallInfo(With(kCallInfo, c.line, c.text), kNow, r);
    EXPECT_EQ(r.baudRate, c.baudRate) << c.line << " " << c.text;
    EXPECT_EQ(Lines(WriteCallInfo(r, {}))[1], c.line2Written) << c.line << " " << c.text;
  }
  CallerRecord r;
  ReadCallInfo(With(kCallInfo, 2, "9600"), kNow, r);
  r.baudRate = "9600";
  EXPECT_EQ(Lines(WriteCallInfo(r, {}))[1], "3");
}

// Each row carries a small function that picks the field to check and turns it into text, so one
// table can cover fields of different types. The date is cut to eight characters before the year
// is looked at, which is why "12/21/1993" gives "12-21-19". A node number that is empty or
// negative becomes 1, and " 9:05" gives 9 * 60 + 5 = 545.
TEST(CallInfo, DatesConnectionAndShortFiles) {
  const struct {
    std::size_t line;
    const char* text;
    std::string (*value)(const CallerRecord&);
    const char* expected;
  } kCases[] = {
      {18, "12/21/93", [](const CallerRecord& r) { return r.lastCallDate; }, "12-21-93"},
      {18, "12/21/1993", [](const CallerRecord& r) { return r.lastCallDate; }, "12-21-19"},
      {33, "V.32", [](const CallerRecord& r) { return std::to_string(r.errorCorrected); }, "0"},
      {35, "", [](const CallerRecord& r) { return std::to_string(r.nodeNumber); }, "1"},
      {35, "-4", [](const CallerRecord& r) { return std::to_string(r.nodeNumber); }, "1"},
      {6, "MONO", [](const CallerRecord& r) { return std::to_string(r.colourFlag); }, "0"},
      {11, " 9:05", [](const CallerRecord& r) { return std::to_string(r.logonMinute); }, "545"},
  };
  for (const auto& c : kCases) {
    CallerRecord r;
    ReadCallInfo(With(kCallInfo, c.line, c.text), kNow, r);
    EXPECT_EQ(c.value(r), c.expected) << c.line << " " << c.text;
  }
  // Lines 31 to 36 keep what was there when they are missing; 40 lines read 36.
  CallerRecord r;
  // A value no file would hold, so that a line left alone can be told from one read as empty.
  r.lockedRate = "kept";
  ReadCallInfo({kCallInfo.begin(), kCallInfo.begin() + 30}, kNow, r);
  EXPECT_EQ(r.lockedRate, "kept");
  EXPECT_EQ(r.nodeNumber, 1);
  std::vector<std::string> longer = kCallInfo;
  longer.resize(40, "extra");
  CallerRecord full;
  ReadCallInfo(longer, kNow, full);
  EXPECT_EQ(WriteCallInfo(full, {.minutesLeft = 60, .minutesOn = 12}), Bytes(kCallInfo));
  // A file cut before its logon line: the logon is now.
  CallerRecord cut;
  ReadCallInfo({kCallInfo.begin(), kCallInfo.begin() + 5}, kNow, cut);
  EXPECT_EQ(cut.logonTimeText, "14:40");
  EXPECT_EQ(Lines(WriteCallInfo(cut, {})).size(), 36u);
}

// ---- CHAIN.TXT

const std::vector<std::string> kChain = {
    "17",
    "JQP",
    "JOHN Q PUBLIC",
    "",
    "28",
    "M",
    "0",
    "12/20/93",
    "80",
    "25",
    "110",
    "0",
    "0",
    "1",
    "1",
    "3599.6",
    "C:\\WWIV\\GFILES\\",
    "C:\\WWIV\\DATA\\",
    "NODE2.LOG",
    "2400",
    "2",
    "The Gallows",
    "4",
    "52080",
    "14400",
    "5",
    "5",
    "12",
    "12",
};

TEST(ChainTxt, ReadsTheLinesTheDoorUses) {
  CallerRecord r;
  r.colourFlag = 0;
  ReadChainTxt(kChain, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::ChainTxt);
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.lastCallDate, "12/20/93");
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.minutesAllowed, 60);  // 3599.6 seconds round to 3600
  EXPECT_EQ(r.baudText, "2400");
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.uploads, 5);
  EXPECT_EQ(r.downloads, 12);
  EXPECT_EQ(r.nodeNumber, 1);
  EXPECT_EQ(r.localDisplay, -1);
  EXPECT_EQ(r.logonTimeText, "14:40");
}

TEST(ChainTxt, SecondsColourAndTheLocalSpeed) {
  const struct {
    std::size_t line;
    const char* text;
    std::int64_t (*value)(const CallerRecord&);
    std::int64_t expected;
  } kCases[] = {
      {16, "3599", [](const CallerRecord& r) -> std::int64_t { return r.minutesAllowed; }, 59},
      {16, "3600", [](const CallerRecord& r) -> std::int64_t { return r.minutesAllowed; }, 60},
      {16, "99999999", [](const CallerRecord& r) -> std::int64_t { return r.minutesAllowed; },
       32767},
      {14, "0", [](const CallerRecord& r) -> std::int64_t { return r.colourFlag; }, 7},
      {14, "10", [](const CallerRecord& r) -> std::int64_t { return r.colourFlag; }, -1},
      {20, "KB", [](const CallerRecord& r) -> std::int64_t { return r.baudRate == "LOCAL"; }, 1},
      {20, "14400", [](const CallerRecord& r) -> std::int64_t { return r.baudRate == "LOCAL"; }, 0},
  };
  for (const auto& c : kCases) {
    CallerRecord r;
    r.colourFlag = 7;  // left as it was unless the line says 1
    ReadChainTxt(With(kChain, c.line, c.text), kNow, r);
    EXPECT_EQ(c.value(r), c.expected) << c.line << " " << c.text;
  }
}

// ---- DORINFOx.DEF

const std::vector<std::string> kDorInfo = {
    "THE GALLOWS BBS",
    "SAM",
    "SYSOP",
    "COM2",
    "2400 BAUD,N,8,1",
    " 0",
    "JOHN",
    "PUBLIC",
    "SPRINGFIELD, IL",
    "1",
    "20",
    "60",
    "-1",
};

// The path has to be in the record before the read, because the node number is taken from the
// digit in the file's name and not from any of its lines.
CallerRecord ReadDorInfoAt(const std::vector<std::string>& lines, const char* path) {
  CallerRecord r;
  r.dropFilePath = path;
  ReadDorInfo(lines, kNow, r);
  return r;
}

TEST(DorInfo, ReadsTheFileAndWritesItBack) {
  const CallerRecord r = ReadDorInfoAt(kDorInfo, "C:\\RBBS\\DORINFO2.DEF");
  EXPECT_EQ(r.dropFileType, DropFileType::DorInfoDef);
  EXPECT_EQ(r.systemName, "THE GALLOWS BBS");
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.lockedRate, "2400");
  EXPECT_EQ(r.firstName, "JOHN");
  EXPECT_EQ(r.userName, "JOHN PUBLIC");
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.securityLevel, 20);
  EXPECT_EQ(r.minutesAllowed, 60);
  EXPECT_EQ(r.nodeNumber, 2);
  EXPECT_EQ(r.timesOn, 1);
  EXPECT_EQ(r.lastCallDate, "01-01-80");
  EXPECT_EQ(r.logonTimeText, "14:40");
  // Lines 11 and 12 are written with the blank of a positive number; line 6 comes back
  // trimmed, as it was read.
  std::vector<std::string> expected = kDorInfo;
  expected[5] = "0";
  expected[10] = " 20";
  expected[11] = " 60";
  EXPECT_EQ(WriteDorInfo(r, {.minutesLeft = 60}), Bytes(expected));
  expected[11] = " 15";
  EXPECT_EQ(WriteDorInfo(r, {.minutesLeft = 15}), Bytes(expected));
  // A local call goes back with COM0; a file without line 13 stays 12 lines.
  expected[3] = "COM0";
  expected.pop_back();
  const CallerRecord short12 =
      ReadDorInfoAt({kDorInfo.begin(), kDorInfo.begin() + 12}, "DORINFO1.DEF");
  EXPECT_EQ(WriteDorInfo(short12, {.minutesLeft = 15, .localMode = true}), Bytes(expected));
}

// A file read with notes fills the record exactly as without; the notes say which lines the
// file lacks (a 12-line file is whole, the 13th being optional) and which number lines hold
// no number or one their field cannot hold.
TEST(DorInfo, NotesOnShortFilesAndNumbersThatDoNotFit) {
  // A missing single line and a missing range are worded differently, hence the files of 11 and of
  // 3 lines. "-.5" counts as a number and gets no note. "ABC" reads as 0, and 9999999999 is held
  // at the 32-bit limit, 2147483647; both are noted with the line's own text.
  const struct {
    std::vector<std::string> lines;
    ReadNotes expected;
  } kCases[] = {
      {kDorInfo, {}},
      {std::vector<std::string>(kDorInfo.begin(), kDorInfo.begin() + 12), {}},
      {std::vector<std::string>(kDorInfo.begin(), kDorInfo.begin() + 11),
       {"the file has 11 lines of the 12 its format needs: line 12 reads as empty"}},
      {std::vector<std::string>(kDorInfo.begin(), kDorInfo.begin() + 3),
       {"the file has 3 lines of the 12 its format needs: lines 4 to 12 read as empty"}},
      {With(kDorInfo, 11, "ABC"), {"line 11 \"ABC\" is not a number, read as 0"}},
      {With(kDorInfo, 11, "-.5"), {}},
      {With(kDorInfo, 11, "9999999999"),
       {"line 11 \"9999999999\" is outside -2147483648 to 2147483647, read as 2147483647"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lines.size());
    CallerRecord plain;
    plain.dropFilePath = "DORINFO1.DEF";
    // Both records start out equal, path included, so any difference after the two reads can only
    // come from asking for notes.
    CallerRecord noted = plain;
    ReadNotes notes;
    ReadDorInfo(c.lines, kNow, plain);
    ReadDorInfo(c.lines, kNow, noted, &notes);
    EXPECT_EQ(notes, c.expected);
    EXPECT_EQ(WriteDorInfo(noted, kTaken), WriteDorInfo(plain, kTaken));
    EXPECT_EQ(noted.securityLevel, plain.securityLevel);
  }
}

TEST(DorInfo, SpeedGraphicsAndNode) {
  const struct {
    const char* path;
    const char* line4;
    const char* line5;
    const char* line10;
    const char* baudRate;
    std::int16_t comPort, colour, node;
  } kCases[] = {
      {"DORINFO2.DEF", "COM1", "LOCAL", "1", "", 1, -1, 2},
      {"DORINFO2.DEF", "COM1", "LOCAL 0 BAUD", "2", "LOCAL", 1, -1, 2},
      {"DORINFO2.DEF", "COM0", "0 BAUD,N,8,1", " 0", "LOCAL", 0, 0, 2},
      {"DORINFO3.DEF", "COM2", "9600 BAUD", "0", "9600", 2, 0, 3},
      {"DORINFO.DEF", "COM2", "9600 BAUD", "", "9600", 2, -1, 1},
      {"DORINFOA.DEF", "COM2", "9600 BAUD", "00", "9600", 2, -1, 1},
      {"C:\\XDORINFO.TMP", "COM2", "9600 BAUD", "GR", "9600", 2, -1, 1},
      {"DORINFO0.DEF", "", "9600 BAUD", "GR", "LOCAL", 0, -1, 1},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> lines = With(kDorInfo, 4, c.line4);
    lines[4] = c.line5;
    lines[9] = c.line10;
    const CallerRecord r = ReadDorInfoAt(lines, c.path);
    EXPECT_EQ(r.baudRate, c.baudRate) << c.path << " " << c.line5;
    EXPECT_EQ(r.comPort, c.comPort) << c.path << " " << c.line4;
    EXPECT_EQ(r.colourFlag, c.colour) << c.path << " " << c.line10;
    EXPECT_EQ(r.nodeNumber, c.node) << c.path;
  }
}

// ---- SFDOORS.DAT

const std::vector<std::string> kSfDoors = {
    "17",
    "JOHN Q PUBLIC",
    "SECRET",
    "JOHN",
    "2400",
    "2",
    "60",
    "3600",
    "C:\\SF\\",
    "TRUE",
    "110",
    "5",
    "12",
    "0",
    "52080",
    "86399",
    "FALSE",
    "FALSE",
    "FALSE",
    "0",
    "TRUE",
    "FALSE",
    "0",
    "3",
    "0",
    "3",
    "9999",
    "150",
    "400",
    "1200",
    "217-555-1212",
    "SPRINGFIELD, IL",
    "C:\\SF\\DOORS\\",
};

TEST(SfDoors, ReadsTheFileAndWritesItBack) {
  CallerRecord r;
  ReadSfDoors(kSfDoors, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::SfDoorsDat);
  EXPECT_EQ(r.recordNumber, 17);
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.minutesAllowed, 60);
  EXPECT_EQ(r.ansiFlag, -1);
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.logonSeconds, 52080);
  EXPECT_EQ(r.logonTimeText, "14:28");
  EXPECT_EQ(r.logonMinute, 14 * 60 + 40) << "the clock's";
  EXPECT_EQ(r.sfDoorsLine16, 86399);
  EXPECT_EQ(r.errorCorrected, 1);
  EXPECT_EQ(r.nodeNumber, 3);
  EXPECT_EQ(r.lastCallDate, "12-21-93");
  EXPECT_EQ(r.timesOn, 1);
  EXPECT_EQ(r.localDisplay, -1);
  EXPECT_EQ(r.dorInfoLine13, "C:\\SF\\DOORS\\");
  EXPECT_EQ(WriteSfDoors(r, {.minutesLeft = 60}), Bytes(kSfDoors));
  r.securityLevel = 111;
  std::vector<std::string> expected = With(kSfDoors, 7, "50");
  expected[10] = "111";
  EXPECT_EQ(WriteSfDoors(r, kTaken), Bytes(expected));
  // Without line 33 the file goes back with 32.
  CallerRecord shorter;
  ReadSfDoors({kSfDoors.begin(), kSfDoors.begin() + 32}, kNow, shorter);
  EXPECT_EQ(Lines(WriteSfDoors(shorter, {})).size(), 32u);
}

TEST(SfDoors, SpeedLogonSecondsAndSwitches) {
  const struct {
    std::size_t line;
    const char* text;
    std::string (*value)(const CallerRecord&);
    const char* expected;
    const char* written;  // the line written back
  } kCases[] = {
      {5, "0", [](const CallerRecord& r) { return r.baudRate; }, "LOCAL", "0"},
      {5, "abc", [](const CallerRecord& r) { return r.baudRate; }, "LOCAL", "0"},
      {5, "14400", [](const CallerRecord& r) { return r.baudRate; }, "14400", "14400"},
      {15, "32700", [](const CallerRecord& r) { return r.logonTimeText; }, "9:5", "32700"},
      {15, "0", [](const CallerRecord& r) { return r.logonTimeText; }, "0:0", "0"},
      {10, "true", [](const CallerRecord& r) { return std::to_string(r.ansiFlag); }, "-1", "true"},
      {10, "FALSE", [](const CallerRecord& r) { return std::to_string(r.ansiFlag); }, "0", "FALSE"},
      {21, "FALSE", [](const CallerRecord& r) { return std::to_string(r.errorCorrected); }, "0",
       "FALSE"},
      {21, "true", [](const CallerRecord& r) { return std::to_string(r.errorCorrected); }, "1",
       "TRUE"},
      {16, "12.5", [](const CallerRecord& r) { return std::to_string(r.sfDoorsLine16); }, "12",
       "12"},
  };
  for (const auto& c : kCases) {
    // Each case needs a new record: ReadSpecial sets the ANSI and error-correction flags on TRUE
    // and leaves them alone otherwise, so a reused one would carry -1 from the "true" row into the
    // "FALSE" row.
    CallerRecord r;
    ReadSfDoors(With(kSfDoors, c.line, c.text), kNow, r);
    EXPECT_EQ(c.value(r), c.expected) << c.line << " " << c.text;
    EXPECT_EQ(Lines(WriteSfDoors(r, {}))[c.line - 1], c.written) << c.line << " " << c.text;
  }
}

// ---- USERINFO.DAT over DOOR.SYS

const std::vector<std::string> kUserInfo = {
    "JOHN Q PUBLIC", "9600", "8",          "Y", "Y", "14:28", "14:28", "60",
    "Spitfire",      "4",    "1",          "X", "2", "0",     "JQP",   "free text",
    "1000",          "2000", " 12-20-93 ",
};

TEST(UserInfo, ReadsOverTheDoorSysAndWritesItselfBack) {
  CallerRecord r;
  // The DOOR.SYS must be read first. It gives the COM port and the node, which USERINFO.DAT does
  // not carry, and its name and speed (SOMEONE ELSE, 2400) differ from the sample's so that the
  // test can see them overwritten.
  ReadDoorSys({"COM2:", "2400", "8", "3", "19200", "Y", "N", "N", "N", "SOMEONE ELSE"}, kNow, r);
  ReadUserInfo(kUserInfo, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::UserInfoDat);
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.baudRate, "9600");
  EXPECT_EQ(r.errorCorrected, 1);
  EXPECT_EQ(r.logonMinute, 868);
  EXPECT_EQ(r.minutesAllowed, 60);
  EXPECT_EQ(r.lastConference, 4);
  EXPECT_EQ(r.aliasName, "JQP");
  EXPECT_EQ(r.userInfoLine18, 2000);
  EXPECT_EQ(r.lastScanDate, "12-20-93");
  EXPECT_EQ(r.comPort, 2) << "from the DOOR.SYS";
  EXPECT_EQ(r.nodeNumber, 3) << "from the DOOR.SYS";
  std::vector<std::string> expected = With(kUserInfo, 19, "12-20-93");
  EXPECT_EQ(WriteUserInfo(r, {.minutesLeft = 60}), Bytes(expected));
  expected[7] = "50";
  EXPECT_EQ(WriteUserInfo(r, kTaken), Bytes(expected));
  // A file cut before line 6 keeps the DOOR.SYS's logon time (here the clock's).
  CallerRecord cut;
  ReadDoorSys({}, kNow, cut);
  ReadUserInfo({kUserInfo.begin(), kUserInfo.begin() + 3}, kNow, cut);
  EXPECT_EQ(cut.logonTimeText, "14:40");
  EXPECT_EQ(Lines(WriteUserInfo(cut, {})).size(), 19u);
}

// ---- TRIBBS.SYS

const std::vector<std::string> kTriBbs = {
    "17",
    "JOHN Q PUBLIC",
    "SECRET",
    "110",
    " N ",
    "Y",
    "60",
    "217-555-1212",
    "SPRINGFIELD, IL",
    "01/15/65",
    "3",
    "2",
    "2400",
    "19200",
    "MNP",
    "Y",
    "The Gallows",
    " Sam Sysop ",
};

TEST(TriBbs, ReadsTheFileAndWritesItBack) {
  CallerRecord r;
  r.colourFlag = 7;
  ReadTriBbs(kTriBbs, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::TriBbsSys);
  EXPECT_EQ(r.recordNumber, 17);
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.firstName, "JOHN");
  EXPECT_EQ(r.expertMode, "N");
  EXPECT_EQ(r.ansiFlag, -1);
  EXPECT_EQ(r.colourFlag, 7) << "left as it was";
  EXPECT_EQ(r.nodeNumber, 3);
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.lockedRate, "19200");
  EXPECT_EQ(r.errorCorrected, -1);
  EXPECT_EQ(r.sysopName, "Sam Sysop");
  EXPECT_EQ(r.lastCallDate, "01-01-80");
  std::vector<std::string> expected = kTriBbs;
  expected[4] = "N";
  expected[17] = "Sam Sysop";
  EXPECT_EQ(WriteTriBbs(r, {.minutesLeft = 60}), Bytes(expected));
  r.securityLevel = 109;
  expected[3] = "109";
  expected[6] = "50";
  EXPECT_EQ(WriteTriBbs(r, kTaken), Bytes(expected));
}

TEST(TriBbs, LocalSpeedsAndUntrimmedLines) {
  const struct {
    const char* line13;
    const char* line14;
    const char* baud;
    const char* locked;
    const char* written13;
    const char* written14;
  } kCases[] = {
      {"0", "0", "LOCAL", "LOCAL", "0", "0"},
      {"2400", "0", "2400", "2400", "2400", "2400"},
      {"0", "19200", "LOCAL", "19200", "0", "19200"},
      {" 0", "0", " 0", " 0", " 0", " 0"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> lines = With(kTriBbs, 13, c.line13);
    lines[13] = c.line14;
    CallerRecord r;
    ReadTriBbs(lines, kNow, r);
    EXPECT_EQ(r.baudRate, c.baud) << c.line13 << "/" << c.line14;
    EXPECT_EQ(r.lockedRate, c.locked) << c.line13 << "/" << c.line14;
    const std::vector<std::string> written = Lines(WriteTriBbs(r, {}));
    EXPECT_EQ(written[12], c.written13);
    EXPECT_EQ(written[13], c.written14);
  }
  CallerRecord r;
  ReadTriBbs(With(With(kTriBbs, 2, " JOHN  "), 6, " y "), kNow, r);
  EXPECT_EQ(r.userName, " JOHN  ") << "as read";
  EXPECT_EQ(r.firstName, "");
  EXPECT_EQ(r.ansiFlag, 0);
}

// ---- GTUSER.BBS

TEST(GtUser, ReadsTheOneLine) {
  CallerRecord r;
  // The line of GTUSER.BBS carries neither value, so both are set before the read, and the checks
  // at the end show that the reader leaves them alone.
  r.comPort = 2;  // from the node configuration file
  r.nodeNumber = 3;
  ReadGtUser({"5 JOHN PUBLIC X 19200,2400 ANSI 12-20-93 60 45 14:30", "ignored"}, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::GtUserBbs);
  EXPECT_EQ(r.securityLevel, 57);
  EXPECT_EQ(r.firstName, "JOHN");
  EXPECT_EQ(r.lastName, "PUBLIC");
  EXPECT_EQ(r.userName, "JOHN PUBLIC");
  EXPECT_EQ(r.lockedRate, "19200");
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.lastCallDate, "12-20-93");
  EXPECT_EQ(r.logonTimeText, "14:30");
  EXPECT_EQ(r.logonMinute, 870);
  EXPECT_EQ(r.minutesAllowed, 35) << "the smaller limit, less the ten minutes since the logon";
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.nodeNumber, 3);
  EXPECT_EQ(r.localDisplay, -1);
}

// The first character stands for a level that counts down through the digits, capitals and small
// letters: 0 is 62, 9 is 53, A is 52, Z is 27, a is 26 and z is 1, with # above them at 63. A last
// name of ";" turns into a blank, which gives "JOHN" and two blanks. Of two speeds joined by a
// comma, the second is the caller's. Blanks at either end of the line do no harm.
TEST(GtUser, LevelsNamesSpeedsAndShortLines) {
  const struct {
    const char* line;
    std::int32_t level;
    const char* userName;
    const char* baud;
  } kCases[] = {
      {"B JOHN ; X 2400 MONO 12-20-93 60 45 14:30", 51, "JOHN  ", "2400"},
      {"c A B X LOCAL NONE 12-20-93 60 45 14:30", 24, "A B", "LOCAL"},
      {"# A B X 9600,LOCAL NONE 12-20-93 60 45 14:30", 63, "A B", "LOCAL"},
      {"0 A B X 2400 ANSI 12-20-93 60 45 14:30", 62, "A B", "2400"},
      {"9 A B X 2400 ANSI 12-20-93 60 45 14:30", 53, "A B", "2400"},
      {"A A B X 2400 ANSI 12-20-93 60 45 14:30", 52, "A B", "2400"},
      {"Z A B X 2400 ANSI 12-20-93 60 45 14:30", 27, "A B", "2400"},
      {"a A B X 2400 ANSI 12-20-93 60 45 14:30", 26, "A B", "2400"},
      {"  z A B X 2400 ANSI 12-20-93 60 45 14:30  ", 1, "A B", "2400"},
  };
  for (const auto& c : kCases) {
    CallerRecord r;
    ReadGtUser({c.line}, kNow, r);
    EXPECT_EQ(r.securityLevel, c.level) << c.line;
    EXPECT_EQ(r.userName, c.userName) << c.line;
    EXPECT_EQ(r.baudRate, c.baud) << c.line;
  }
  // An empty line, a lone level, a line without its logon time and one with the date left blank
  // must all be refused with an error, not filled with defaults.
  for (const char* line : {"", "5", "5 JOHN PUBLIC X 2400 ANSI 12-20-93 60 45",
                           "5 JOHN PUBLIC X 2400 ANSI  60 45 14:30"}) {
    CallerRecord r;
    try {
      ReadGtUser({line}, kNow, r);
      // Reached only when the read returns normally. Without it, a reader that accepted the short
      // line would pass the test unnoticed. It does not stop the loop, so the remaining lines are
      // still tried.
      ADD_FAILURE() << "read: " << line;
    } catch (const platform::DosError& error) {
      EXPECT_EQ(error.Number(), platform::dos_error::kIllegalFunctionCall) << line;
    }
  }
}

// ---- DOOR32.SYS

const std::vector<std::string> kDoor32 = {
    "2",                    // 1 comm type: telnet
    "7",                    // 2 socket descriptor
    "38400",                // 3 speed
    "Mystic BBS 1.12 A48",  // 4 BBS software
    "17",                   // 5 record number
    "JOHN Q PUBLIC",        // 6 real name
    "Johnny",               // 7 alias
    "110",                  // 8 level
    "60",                   // 9 minutes left
    "1",                    // 10 emulation: ANSI
    "3",                    // 11 node
};

// With comm type 2 the handle 7 is a socket and is kept as it is, while the COM port becomes 1 to
// stand for an open line. A port of 0 would mean a local logon.
TEST(Door32Sys, ReadsTheElevenLines) {
  CallerRecord r;
  r.dropFilePath = "DOOR32.SYS";
  ReadDoor32Sys(kDoor32, kNow, r);
  EXPECT_EQ(r.dropFileType, DropFileType::Door32Sys);
  EXPECT_EQ(r.commType, 2);
  EXPECT_EQ(r.commHandle, 7);
  EXPECT_EQ(r.baudRate, "38400");
  EXPECT_EQ(r.bbsSoftware, "Mystic BBS 1.12 A48");
  EXPECT_EQ(r.recordNumber, 17);
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.aliasName, "Johnny");
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.minutesAllowed, 60);
  EXPECT_EQ(r.ansiFlag, -1);
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.nodeNumber, 3);
  EXPECT_EQ(r.comPort, 1) << "the open line";
  EXPECT_EQ(r.localDisplay, -1);
  EXPECT_EQ(r.logonTimeText, "14:40") << "the file gives none: the moment of reading";
  EXPECT_EQ(r.logonMinute, 880);
}

// Each comm type and emulation, short files, LF-only lines as split from the file, and lines
// that no BBS writes.
TEST(Door32Sys, CommTypesEmulationAndShortFiles) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::int16_t commType;
    std::int32_t handle;
    std::int16_t comPort;
    const char* baud;
    std::int16_t ansi;
    std::int16_t node;
    std::int16_t minutes;
  } kCases[] = {
      {"telnet", kDoor32, 2, 7, 1, "38400", -1, 3, 60},
      {"local", With(kDoor32, 1, "0"), 0, 7, 0, "LOCAL", -1, 3, 60},
      {"serial COM2", With(With(kDoor32, 1, "1"), 2, "2"), 1, 2, 2, "38400", -1, 3, 60},
      {"serial, no usable port", With(With(kDoor32, 1, "1"), 2, "0"), 1, 0, 0, "LOCAL", -1, 3, 60},
      {"serial, port 16", With(With(kDoor32, 1, "1"), 2, "16"), 1, 16, 0, "LOCAL", -1, 3, 60},
      {"unknown comm type", With(kDoor32, 1, "5"), 5, 7, 0, "LOCAL", -1, 3, 60},
      {"emulation 0: ASCII", With(kDoor32, 10, "0"), 2, 7, 1, "38400", 0, 3, 60},
      {"emulation 2: Avatar", With(kDoor32, 10, "2"), 2, 7, 1, "38400", -1, 3, 60},
      {"blanks round the lines", With(With(kDoor32, 2, "  7 "), 10, " 1"), 2, 7, 1, "38400", -1, 3,
       60},
      {"short: no node", {kDoor32.begin(), kDoor32.begin() + 10}, 2, 7, 1, "38400", -1, 0, 60},
      {"short: comm type only", {"2"}, 2, 0, 1, "", 0, 0, 0},
      {"empty", {}, 0, 0, 0, "LOCAL", 0, 0, 0},
      {"LF-only lines", Lines("2\n5\n9600\nX\n1\nA B\nA\n10\n45\n1\n2\n"), 2, 5, 1, "9600", -1, 2,
       45},
      {"handle no number", With(kDoor32, 2, "socket"), 2, 0, 1, "38400", -1, 3, 60},
      {"negative handle", With(kDoor32, 2, "-1"), 2, -1, 1, "38400", -1, 3, 60},
      {"extra lines ignored",
       [] {
         // Works on a copy, so kDoor32 stays at eleven lines for the other rows. The twelfth line
         // must change nothing: the expected values are those of the "telnet" row.
         std::vector<std::string> lines = kDoor32;
         lines.push_back("99");
         return lines;
       }(),
       2, 7, 1, "38400", -1, 3, 60},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CallerRecord r;
    ReadDoor32Sys(c.lines, kNow, r);
    EXPECT_EQ(r.dropFileType, DropFileType::Door32Sys);
    EXPECT_EQ(r.commType, c.commType);
    EXPECT_EQ(r.commHandle, c.handle);
    EXPECT_EQ(r.comPort, c.comPort);
    EXPECT_EQ(r.baudRate, c.baud);
    EXPECT_EQ(r.ansiFlag, c.ansi);
    // Checked against the same column as ansiFlag, because the emulation line switches both
    // together.
    EXPECT_EQ(r.colourFlag, c.ansi);
    EXPECT_EQ(r.nodeNumber, c.node);
    EXPECT_EQ(r.minutesAllowed, c.minutes);
  }
}

}  // namespace
}  // namespace dropfiles
