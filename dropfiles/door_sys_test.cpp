// DOOR.SYS: a hand-made 52-line file read field by field and written back unchanged, the
// short files of the older packages, the port and date rules, range clamping, and input that
// no BBS writes.
#include "dropfiles/door_sys.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "platform/files/file_system.h"

namespace dropfiles {
namespace {

// A full DOOR.SYS as a PCBoard-style BBS writes it, one entry per line.
const std::vector<std::string> kFullFile = {
    "COM2:",            // 1 port
    "2400",             // 2 connect speed
    "8",                // 3 data bits
    "3",                // 4 node
    "19200",            // 5 locked speed
    "Y",                // 6 screen display
    "N",                // 7 printer
    "Y",                // 8 page bell
    "N",                // 9 caller alarm
    "JOHN Q PUBLIC",    // 10
    "SPRINGFIELD, IL",  // 11
    "217-555-1212",     // 12
    "217-555-3434",     // 13
    "SECRET",           // 14
    "110",              // 15 security level
    "42",               // 16 times on
    "12-21-93",         // 17 last call
    "3600",             // 18 seconds left
    "60",               // 19 minutes left
    "GR",               // 20 graphics
    "23",               // 21 page length
    "N",                // 22 expert
    "1,2,3",            // 23 conferences registered
    "2",                // 24 conference
    "12-31-99",         // 25 expiration
    "17",               // 26 record number
    "Z",                // 27 protocol
    "5",                // 28 uploads
    "12",               // 29 downloads
    "150",              // 30 K today
    "9999",             // 31 daily K limit
    "01-15-65",         // 32 birth date
    "C:\\PCB\\",        // 33 main directory
    "C:\\PCB\\GEN\\",   // 34 GEN directory
    "Sysop Sam",        // 35
    "JQP",              // 36 alias
    "02:30",            // 37 event time
    "Y",                // 38 error-correcting
    "Y",                // 39
    "Y",                // 40 record locking
    "7",                // 41 default colour
    "-3",               // 42 time credits
    "12-20-93",         // 43 last new-files scan
    "14:30",            // 44 logon time
    "18:05",            // 45 last call time
    "50",               // 46 max daily files
    "3",                // 47 files today
    "400",              // 48 total upload K
    "1200",             // 49 total download K
    "Likes hangman",    // 50 comment
    "4",                // 51 doors opened
    "2",                // 52 messages left
};

const platform::LocalTime kNow{1993, 12, 21, 8, 7, 9};

std::string Bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::string> FirstLines(std::size_t count) {
  return {kFullFile.begin(), kFullFile.begin() + count};
}

CallerRecord Read(const std::vector<std::string>& lines) {
  CallerRecord record;
  ReadDoorSys(lines, kNow, record);
  return record;
}

std::vector<std::string> Line(std::size_t n, std::string text) {
  std::vector<std::string> lines = kFullFile;
  lines.at(n - 1) = std::move(text);
  return lines;
}

TEST(ReadDoorSys, FillsEveryFieldTheFileCarries) {
  CallerRecord before;
  before.dropFilePath = "C:\\PCB\\DOOR.SYS";
  before.bbsName = "The Gallows";
  before.sysopName = "Sam Sysop";
  CallerRecord record = before;
  ReadDoorSys(kFullFile, kNow, record);

  const struct {
    std::string CallerRecord::*field;
    const char* value;
  } kTexts[] = {
      {&CallerRecord::comPortText, "COM2:"},
      {&CallerRecord::baudAsRead, "2400"},
      {&CallerRecord::baudRate, "2400"},
      {&CallerRecord::lockedRate, "19200"},
      {&CallerRecord::userName, "JOHN Q PUBLIC"},
      {&CallerRecord::city, "SPRINGFIELD, IL"},
      {&CallerRecord::homePhone, "217-555-1212"},
      {&CallerRecord::dataPhone, "217-555-3434"},
      {&CallerRecord::password, "SECRET"},
      {&CallerRecord::lastCallDate, "12-21-93"},
      {&CallerRecord::secondsLeftText, "3600"},
      {&CallerRecord::graphicsMode, "GR"},
      {&CallerRecord::expertMode, "N"},
      {&CallerRecord::conferencesJoined, "1,2,3"},
      {&CallerRecord::conference, "2"},
      {&CallerRecord::expirationDate, "12-31-99"},
      {&CallerRecord::protocol, "Z"},
      {&CallerRecord::birthDate, "01-15-65"},
      {&CallerRecord::mainDirectory, "C:\\PCB\\"},
      {&CallerRecord::genDirectory, "C:\\PCB\\GEN\\"},
      {&CallerRecord::doorSysSysopName, "Sysop Sam"},
      {&CallerRecord::aliasName, "JQP"},
      {&CallerRecord::eventTime, "02:30"},
      {&CallerRecord::doorSysLine39, "Y"},
      {&CallerRecord::recordLockingText, "Y"},
      {&CallerRecord::lastScanDate, "12-20-93"},
      {&CallerRecord::logonTimeText, "14:30"},
      {&CallerRecord::lastCallTime, "18:05"},
      {&CallerRecord::userComment, "Likes hangman"},
  };
  const struct {
    std::int16_t CallerRecord::*field;
    std::int16_t value;
  } kInt16s[] = {
      {&CallerRecord::comPort, 2},         {&CallerRecord::dataBits, 8},
      {&CallerRecord::nodeNumber, 3},      {&CallerRecord::localDisplay, -1},
      {&CallerRecord::printerOn, 0},       {&CallerRecord::pageBell, -1},
      {&CallerRecord::callerAlarm, 0},     {&CallerRecord::timesOn, 42},
      {&CallerRecord::minutesAllowed, 60}, {&CallerRecord::colourFlag, -1},
      {&CallerRecord::pageLength, 23},     {&CallerRecord::recordNumber, 17},
      {&CallerRecord::errorCorrected, 1},  {&CallerRecord::defaultColor, 7},
      {&CallerRecord::timeCredits, -3},    {&CallerRecord::logonMinute, 14 * 60 + 30},
      {&CallerRecord::maxDailyFiles, 50},  {&CallerRecord::doorsOpened, 4},
      {&CallerRecord::messagesLeft, 2},
  };
  const struct {
    std::int32_t CallerRecord::*field;
    std::int32_t value;
  } kInt32s[] = {
      {&CallerRecord::securityLevel, 110},
      {&CallerRecord::uploads, 5},
      {&CallerRecord::downloads, 12},
      {&CallerRecord::downloadKToday, 150},
      {&CallerRecord::dailyDownloadLimitK, 9999},
      {&CallerRecord::filesDownloadedToday, 3},
      {&CallerRecord::totalUploadK, 400},
      {&CallerRecord::totalDownloadK, 1200},
  };

  CallerRecord expected = before;
  expected.dropFileType = DropFileType::DoorSys;
  for (const auto& c : kTexts) {
    EXPECT_EQ(record.*c.field, c.value) << c.value;
    expected.*c.field = c.value;
  }
  for (const auto& c : kInt16s) {
    EXPECT_EQ(record.*c.field, c.value) << c.value;
    expected.*c.field = c.value;
  }
  for (const auto& c : kInt32s) {
    EXPECT_EQ(record.*c.field, c.value) << c.value;
    expected.*c.field = c.value;
  }
  EXPECT_EQ(record.dropFileType, DropFileType::DoorSys);
  EXPECT_EQ(record.doorSysLinesRead, 52);
  expected.doorSysLinesRead = 52;
  // Nothing else is touched: the configuration's values stay, the other formats' fields too.
  EXPECT_TRUE(record == expected);
}

TEST(ReadDoorSys, TrimsBlanksAndIgnoresLinesAfterTheFiftySecond) {
  std::vector<std::string> lines = Line(10, "  JOHN Q PUBLIC  ");
  lines[23] = "   2";  // conference
  lines.push_back("53: not DOOR.SYS any more");
  const CallerRecord record = Read(lines);
  EXPECT_EQ(record.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(record.conference, "2");
  EXPECT_EQ(WriteDoorSys(record, {.minutesLeft = 60}), Bytes(kFullFile));
}

TEST(WriteDoorSys, AFullFileReadIsWrittenBackByteForByte) {
  EXPECT_EQ(WriteDoorSys(Read(kFullFile), {.minutesLeft = 60}), Bytes(kFullFile));
}

TEST(WriteDoorSys, TimeLeftAndTheSysopsSwitchesAreWhatChanged) {
  CallerRecord record = Read(kFullFile);
  // Sixty minutes at the start, the sysop took ten: the door's accounting says 50 are left.
  record.printerOn = -1;
  record.localDisplay = 0;
  record.securityLevel = 111;
  std::vector<std::string> expected = kFullFile;
  expected[18] = "50";   // line 19: minutes left now
  expected[6] = "Y";     // line 7: printer
  expected[5] = "N";     // line 6: display
  expected[14] = "111";  // line 15: security level
  // Line 18 keeps the seconds the BBS wrote.
  EXPECT_EQ(WriteDoorSys(record, {.minutesLeft = 50, .minutesOn = 10, .timeAdjust = 10}),
            Bytes(expected));
  EXPECT_EQ(platform::SplitTextLines(WriteDoorSys(record, {.minutesLeft = -2}))[18], "-2");
}

TEST(WriteDoorSys, ConferenceLosesItsLeadingBlanks) {
  CallerRecord record = Read(kFullFile);
  record.conference = "  7 ";
  EXPECT_EQ(platform::SplitTextLines(WriteDoorSys(record, {}))[23], "7 ");
}

TEST(DoorSys, ShortFilesAreWrittenBackShort) {
  const struct {
    std::size_t linesRead;
    std::size_t linesWritten;
  } kCases[] = {
      {31, 32},            // the old 31-line files: line 32 (birth date) is always written
      {32, 32}, {33, 33},  // a main directory but no GEN directory
      {34, 52}, {52, 52},
  };
  for (const auto& c : kCases) {
    const CallerRecord record = Read(FirstLines(c.linesRead));
    const std::vector<std::string> written =
        platform::SplitTextLines(WriteDoorSys(record, {.minutesLeft = 60}));
    ASSERT_EQ(written.size(), c.linesWritten) << c.linesRead;
    for (std::size_t i = 0; i < std::min(c.linesRead, c.linesWritten); ++i) {
      EXPECT_EQ(written[i], kFullFile[i]) << "line " << i + 1 << " of " << c.linesRead;
    }
    for (std::size_t i = c.linesRead; i < 32; ++i) EXPECT_EQ(written[i], "");
  }
}

TEST(DoorSys, AFullFileWithEmptyDirectoryLinesKeepsEveryLine) {
  std::vector<std::string> lines = kFullFile;
  lines[32] = "";  // line 33: main directory
  lines[33] = "";  // line 34: GEN directory
  EXPECT_EQ(WriteDoorSys(Read(lines), {.minutesLeft = 60}), Bytes(lines));
}

TEST(ReadDoorSys, AShortFileReadsTheMissingLinesEmptyAndTakesTheLogonTimeFromTheClock) {
  CallerRecord record;
  record.aliasName = "set before reading";
  ReadDoorSys(FirstLines(31), kNow, record);
  EXPECT_EQ(record.dailyDownloadLimitK, 9999);
  EXPECT_EQ(record.birthDate, "");
  EXPECT_EQ(record.mainDirectory, "");
  EXPECT_EQ(record.aliasName, "");  // line 36 is missing, so empty: not left as it was
  EXPECT_EQ(record.messagesLeft, 0);
  EXPECT_EQ(record.errorCorrected, 0);
  EXPECT_EQ(record.logonTimeText, "08:07");
  EXPECT_EQ(record.logonMinute, 8 * 60 + 7);

  const CallerRecord empty = Read({});
  EXPECT_EQ(empty.comPort, 0);
  EXPECT_EQ(empty.baudRate, "LOCAL");
  EXPECT_EQ(empty.lastCallDate, "--");
  EXPECT_EQ(empty.logonTimeText, "08:07");
}

TEST(ReadDoorSys, PortLineDecidesBetweenARemoteAndALocalCall) {
  const struct {
    const char* line1;
    const char* line2;
    std::int16_t comPort;
    const char* baudRate;
  } kCases[] = {
      {"COM1:", "2400", 1, "2400"},   {"COM1", "14400", 1, "14400"},
      {"COM15", "2400", 15, "2400"},  {"COM0:", "2400", 0, "LOCAL"},
      {"COM0", "0", 0, "LOCAL"},      {"COM16", "2400", 0, "LOCAL"},
      {"COM-1:", "2400", 0, "LOCAL"}, {"", "2400", 0, "LOCAL"},
      {"COM", "2400", 0, "LOCAL"},    {"LOCAL", "2400", 0, "LOCAL"},
      {"COM2:", "LOCAL", 2, "LOCAL"}, {"COM99999999999", "2400", 0, "LOCAL"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> lines = Line(1, c.line1);
    lines[1] = c.line2;
    const CallerRecord record = Read(lines);
    EXPECT_EQ(record.comPort, c.comPort) << c.line1;
    EXPECT_EQ(record.baudRate, c.baudRate) << c.line1;
    // Both lines go back as the BBS wrote them, even when the call became local.
    const std::vector<std::string> written =
        platform::SplitTextLines(WriteDoorSys(record, {.minutesLeft = 60}));
    EXPECT_EQ(written[0], c.line1);
    EXPECT_EQ(written[1], c.line2);
  }
}

TEST(ReadDoorSys, LastCallDateInEitherForm) {
  const struct {
    const char* line17;
    const char* date;
  } kCases[] = {
      {"12-21-93", "12-21-93"},
      {"12/21/93", "12-21-93"},
      {"12/21/1993", "12-21-93"},
      {"01.02.03", "01-02-03"},
      {"", "--"},
      {"7", "7--7"},
      {"1/2/93", "1/-/9-93"},
  };
  for (const auto& c : kCases) {
    const CallerRecord record = Read(Line(17, c.line17));
    EXPECT_EQ(record.lastCallDate, c.date) << c.line17;
    EXPECT_EQ(platform::SplitTextLines(WriteDoorSys(record, {}))[16], c.date);
  }
}

TEST(ReadDoorSys, NumbersAndSwitches) {
  const struct {
    std::size_t line;
    const char* text;
    std::int64_t value;
    std::int64_t (*field)(const CallerRecord&);
  } kCases[] = {
      {4, "45 dogs", 45, [](const CallerRecord& r) -> std::int64_t { return r.nodeNumber; }},
      {4, "dogs", 0, [](const CallerRecord& r) -> std::int64_t { return r.nodeNumber; }},
      {4, "2.5", 2, [](const CallerRecord& r) -> std::int64_t { return r.nodeNumber; }},
      {4, "3.5", 4, [](const CallerRecord& r) -> std::int64_t { return r.nodeNumber; }},
      // Beyond a field's range the value is clamped to it.
      {4, "70000", SHRT_MAX, [](const CallerRecord& r) -> std::int64_t { return r.nodeNumber; }},
      {19, "-99999", SHRT_MIN,
       [](const CallerRecord& r) -> std::int64_t { return r.minutesAllowed; }},
      {15, "99999999999", INT_MAX,
       [](const CallerRecord& r) -> std::int64_t { return r.securityLevel; }},
      {28, "-99999999999", INT_MIN,
       [](const CallerRecord& r) -> std::int64_t { return r.uploads; }},
      {6, "y", 0, [](const CallerRecord& r) -> std::int64_t { return r.localDisplay; }},
      {6, "YES", 0, [](const CallerRecord& r) -> std::int64_t { return r.localDisplay; }},
      {9, "Y", -1, [](const CallerRecord& r) -> std::int64_t { return r.callerAlarm; }},
      {20, "NG", 0, [](const CallerRecord& r) -> std::int64_t { return r.colourFlag; }},
      {20, "gr", 0, [](const CallerRecord& r) -> std::int64_t { return r.colourFlag; }},
      {38, "N", 0, [](const CallerRecord& r) -> std::int64_t { return r.errorCorrected; }},
      {44, "9:05", 545, [](const CallerRecord& r) -> std::int64_t { return r.logonMinute; }},
      {44, "00:00", 0, [](const CallerRecord& r) -> std::int64_t { return r.logonMinute; }},
      {44, "23:59", 1439, [](const CallerRecord& r) -> std::int64_t { return r.logonMinute; }},
      // With seconds, as BBSes of today write it: the hours and minutes count.
      {44, "02:21:59", 141, [](const CallerRecord& r) -> std::int64_t { return r.logonMinute; }},
      {44, "23:59:59", 1439, [](const CallerRecord& r) -> std::int64_t { return r.logonMinute; }},
      {44, "9:15:30", 555, [](const CallerRecord& r) -> std::int64_t { return r.logonMinute; }},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.field(Read(Line(c.line, c.text))), c.value) << "line " << c.line << " " << c.text;
  }
}

TEST(ReadDoorSys, ClampedNumbersAreWrittenAsClamped) {
  const std::vector<std::string> written =
      platform::SplitTextLines(WriteDoorSys(Read(Line(4, "70000")), {}));
  EXPECT_EQ(written[3], "32767");
}

// Random bytes, NUL bytes and a megabyte line: whatever is read can be written, and the file
// written reads back into the same lines.
TEST(DoorSys, SurvivesInputNoBbsWrites) {
  std::vector<std::string> inputs;
  std::mt19937 random(1993);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(random() % 3000, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? '\n' : random() % 256);
    inputs.push_back(bytes);
  }
  inputs.push_back(std::string(100, '\0'));
  inputs.push_back(Bytes(Line(10, std::string("JO\0HN", 5))));
  inputs.push_back(Bytes(Line(10, std::string(1 << 20, 'A'))));
  inputs.push_back(std::string(1 << 20, '7') + "\r\n");

  for (const std::string& input : inputs) {
    const CallerRecord record = Read(platform::SplitTextLines(input));
    const std::string bytes = WriteDoorSys(record, {.minutesLeft = record.minutesAllowed});
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const std::vector<std::string> written = platform::SplitTextLines(bytes);
    ASSERT_GE(written.size(), 32u);
    ASSERT_LE(written.size(), 52u);
    ASSERT_GE(written.size(), static_cast<std::size_t>(record.doorSysLinesRead));

    const CallerRecord again = Read(written);
    std::vector<std::string> rewritten =
        platform::SplitTextLines(WriteDoorSys(again, {.minutesLeft = again.minutesAllowed}));
    ASSERT_EQ(rewritten.size(), written.size());
    // Line 17 is re-cut on every read; only a well-formed date comes back unchanged.
    rewritten[16] = written[16];
    EXPECT_EQ(rewritten, written);
  }
  EXPECT_EQ(Read(Line(10, std::string("JO\0HN", 5))).userName, std::string("JO\0HN", 5));
  EXPECT_EQ(Read(Line(10, std::string(1 << 20, 'A'))).userName.size(), 1u << 20);
}

// The notes a sysop's log gets: a file shorter than the old 31-line form, and the number
// lines (time left among them) that hold no number or one the field cannot hold. The record
// is the same with or without them.
TEST(DoorSys, NotesOnShortFilesAndNumbersThatDoNotFit) {
  auto with = [](std::vector<std::string> lines, std::size_t n, std::string text) {
    lines.at(n - 1) = std::move(text);
    return lines;
  };
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> expected;
  } kCases[] = {
      {kFullFile, {}},
      {std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 31), {}},
      {std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 30),
       {"the file has 30 lines of the 31 its format needs: line 31 reads as empty"}},
      {std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 1),
       {"the file has 1 line of the 31 its format needs: lines 2 to 31 read as empty"}},
      {with(kFullFile, 19, "lots"), {"line 19 \"lots\" is not a number, read as 0"}},
      {with(with(kFullFile, 4, "70000"), 15, "-3000000000"),
       {"line 4 \"70000\" is outside -32768 to 32767, read as 32767",
        "line 15 \"-3000000000\" is outside -2147483648 to 2147483647, read as -2147483648"}},
      {with(kFullFile, 16, "+42"), {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lines.size());
    CallerRecord plain;
    CallerRecord noted;
    ReadNotes notes;
    ReadDoorSys(c.lines, {1993, 12, 21, 14, 40, 9}, plain);
    ReadDoorSys(c.lines, {1993, 12, 21, 14, 40, 9}, noted, &notes);
    EXPECT_EQ(notes, c.expected);
    EXPECT_EQ(WriteDoorSys(noted, {}), WriteDoorSys(plain, {}));
    EXPECT_EQ(noted.minutesAllowed, plain.minutesAllowed);
  }
}

}  // namespace
}  // namespace dropfiles
