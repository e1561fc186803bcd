// The PCBoard records: hand-built PCBOARD.SYS, user-file and USERS.SYS records read field by
// field and written back byte for byte, the sysop's changes landing only on the positions
// PCBoard expects a door to change, and the byte encodings one case at a time.
#include "dropfiles/pcboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/system/errors.h"

namespace dropfiles {
namespace {

using namespace std::string_literals;

// Overwrites in place, so the record keeps its length as long as offset plus size stays inside it.
// A plain literal ends at its first zero byte when it becomes a string_view, so callers that need
// zero bytes pass a std::string built with an explicit length.
void Put(std::string& record, int offset, std::string_view bytes) {
  record.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
}
// Lowest byte first, so 870 in two bytes becomes 66 03 in hex. A negative value comes out in two's
// complement at the given width: -2 in four bytes is FE FF FF FF.
void PutLe(std::string& record, int offset, std::int64_t value, int size) {
  for (int i = 0; i < size; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// PCBOARD.SYS as PCBoard 14.5 writes it for a caller on node 2, COM2, at 2400 baud.
std::string PcboardSysFixture() {
  std::string r(128, '\x07');  // bytes the door does not know of, which must survive
  Put(r, 0, "-1");             // display
  // An off switch is a blank and a zero because the write-back formats the number 0 with a leading
  // blank. Any other spelling of "off" would read the same but break the byte-for-byte comparison.
  Put(r, 2, " 0");             // printer
  Put(r, 4, "-1");             // page bell
  Put(r, 6, " 0");             // caller alarm
  Put(r, 8, " ");              // sysop flag
  Put(r, 9, "-1");             // error corrected
  Put(r, 11, "Y");             // graphics
  Put(r, 12, "A");             // node chat
  Put(r, 13, "19200");         // locked speed
  // The speed field is five bytes, so the four digits are padded. The reader trims the blank, and
  // the field is not written back.
  Put(r, 18, "2400 ");         // connect speed
  PutLe(r, 23, 3, 2);          // record number
  Put(r, 25, "JOHN           ");
  Put(r, 40, "SECRET      ");
  PutLe(r, 52, 14 * 60 + 30, 2);  // logon minute
  // This and the minutes left at 109 have to match kUnchanged, since the write-back takes both
  // from the WriteBackValues and not from the record.
  PutLe(r, 54, 12, 2);            // minutes used
  Put(r, 56, "14:30");
  // Read as 150 * 1024 = 153600 bytes and divided by 1024 again when written, so a whole number of
  // K survives the round trip.
  PutLe(r, 63, 150, 2);  // K allowance
  Put(r, 65, "2");
  Put(r, 80, ".SPA");
  Put(r, 84, "JOHN Q PUBLIC            ");
  PutLe(r, 109, 45, 2);  // minutes left
  PutLe(r, 111, 2, 1);   // node
  Put(r, 125, "2");      // COM port
  return r;
}

std::string UsersRecordFixture() {
  // The filler differs from blanks and zeros, so a write that strays outside its field shows up as
  // a changed byte.
  std::string r(400, '\x11');
  // No rule covers offsets 0 to 24 of this record, so the name here is neither read nor written.
  // The caller's name comes from PCBOARD.SYS or USERS.SYS.
  Put(r, 0, "JOHN Q PUBLIC            ");
  // Padded with blanks to the full 24 bytes, because the write-back pads the trimmed text with
  // blanks. Zero padding would not come back the same.
  Put(r, 25, "SPRINGFIELD, IL         ");
  Put(r, 61, "217-555-3434 ");
  Put(r, 74, "217-555-1212 ");
  // Becomes 12-21-93 in the record. The write-back converts these bytes again and leaves them
  // alone while the two dates agree.
  Put(r, 87, "931221");  // last call, YYMMDD
  Put(r, 98, "Y");       // expert
  Put(r, 99, "Z");       // protocol
  Put(r, 101, "931220");
  PutLe(r, 107, 110, 1);  // security level
  PutLe(r, 108, 42, 2);   // times on
  PutLe(r, 110, 23, 1);   // page length
  PutLe(r, 111, 5, 2);    // uploads
  PutLe(r, 113, 12, 2);   // downloads
  Put(r, 123, "Likes hangman                 ");
  // The expiry date also decides the day number in USERS.SYS: 991231 gives 36524, the value
  // UsersSysFixture holds at offset 222. Change one and the other has to follow.
  Put(r, 185, "991231");
  return r;
}

// USERS.SYS as PCBoard writes it for doors that ask for the user record; the door has marked
// it updated already (offset 39) and the time of day and day number are what the write-back
// of the fixtures' call gives, so an unchanged call writes it back byte for byte.
std::string UsersSysFixture() {
  std::string r(258, '\x22');
  PutLe(r, 39, 1, 1);
  // The explicit count of 14 keeps the zero byte after the 13 letters, and 12 blanks fill the
  // field to 26. The name is read but not written, so the zero byte stays in the image.
  Put(r, 40, std::string("JOHN Q PUBLIC\0", 14) + std::string(12, ' '));
  Put(r, 66, "SPRINGFIELD, IL          ");
  Put(r, 91, std::string("SECRET\0\0\0\0\0\0\0", 13));
  Put(r, 104, "217-555-3434  ");
  Put(r, 118, "217-555-1212  ");
  // The hour and minute of kNow and a closing blank; the seconds are cut off when it is written.
  Put(r, 134, "14:42 ");
  PutLe(r, 140, 1, 1);  // expert
  Put(r, 141, "Z");
  // The level takes two bytes here but one in the user record. On a USERS.SYS call this value is
  // also what WriteUsersRecord puts into that single byte, so the fixtures must agree on it, as on
  // the other fields the two records share.
  PutLe(r, 145, 110, 2);
  PutLe(r, 147, 42, 2);
  PutLe(r, 149, 23, 1);
  PutLe(r, 150, 5, 2);
  PutLe(r, 152, 12, 2);
  PutLe(r, 154, 300000, 4);
  Put(r, 158, "Likes hangman                  ");
  PutLe(r, 220, 30, 2);     // minutes used today
  PutLe(r, 222, 36524, 2);  // 12-31-99 as a day number
  PutLe(r, 226, 4, 2);
  PutLe(r, 228, 1234567, 4);
  PutLe(r, 232, 7654321, 4);
  PutLe(r, 236, 0, 1);
  PutLe(r, 250, 17, 4);
  // The record keeps 16 bits of this count. Minus two fits, and sign extension on writing restores
  // all four bytes.
  PutLe(r, 254, -2, 4);
  return r;
}

const platform::LocalTime kNow{1993, 12, 21, 14, 42, 9};
// The values that reproduce the fixtures: 45 and 12 are already at offsets 109 and 54 of
// PCBOARD.SYS, and an adjustment of 0 leaves the 30 minutes at offset 220 of USERS.SYS.
const WriteBackValues kUnchanged{.minutesLeft = 45, .minutesOn = 12, .timeAdjust = 0};

// Reads the fixtures a call of this type uses. On a USERS.SYS call the user record supplies just
// its three dates, and USERS.SYS supplies the caller's other details.
CallerRecord ReadCall(DropFileType type) {
  CallerRecord record;
  // The readers get the type as an argument, but WritePcboardSys and WriteUsersRecord take it from
  // the record to choose which fields go back, so it must be set before any write.
  record.dropFileType = type;
  ReadPcboardSys(PcboardSysFixture(), type, record);
  ReadUsersRecord(UsersRecordFixture(), type, record);
  if (type == DropFileType::UsersSys) ReadUsersSys(UsersSysFixture(), record);
  return record;
}

// The offsets where two records differ.
std::set<int> Changed(const std::string& before, const std::string& after) {
  std::set<int> changed;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    // An offset that exists in only one of the two strings counts as changed, so a difference in
    // length is reported too. The bounds are tested first, which keeps the indexing in range.
    if (i >= before.size() || i >= after.size() || before[i] != after[i]) {
      changed.insert(static_cast<int>(i));
    }
  }
  return changed;
}

// Turns pairs of offset and size into the set of offsets they cover, for comparison with Changed:
// {0, 2} and {8, 1} give 0, 1 and 8.
std::set<int> Span(std::initializer_list<std::pair<int, int>> ranges) {
  std::set<int> offsets;
  for (const auto& [offset, size] : ranges) {
    for (int i = 0; i < size; ++i) offsets.insert(offset + i);
  }
  return offsets;
}

TEST(ReadPcboardSys, APcboardSysCallFillsTheRecordFromBothRecords) {
  const CallerRecord r = ReadCall(DropFileType::PcboardSys);
  EXPECT_EQ(r.localDisplay, -1);
  EXPECT_EQ(r.printerOn, 0);
  EXPECT_EQ(r.pageBell, -1);
  EXPECT_EQ(r.callerAlarm, 0);
  // The single blank in the file trims to an empty string, and the write-back pads it out to a
  // blank again.
  EXPECT_EQ(r.sysopFlag, "");
  EXPECT_EQ(r.errorCorrected, 1);
  EXPECT_EQ(r.graphicsMode, "Y");
  EXPECT_EQ(r.colourFlag, -1);
  EXPECT_EQ(r.nodeChatStatus, "A");
  EXPECT_EQ(r.lockedRate, "19200");
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.recordNumber, 3);
  EXPECT_EQ(r.firstName, "JOHN");
  EXPECT_EQ(r.password, "SECRET");
  // 14 * 60 + 30, the same moment as the text "14:30" in the next field.
  EXPECT_EQ(r.logonMinute, 870);
  EXPECT_EQ(r.logonTimeText, "14:30");
  EXPECT_EQ(r.downloadBytesAllowed, 150 * 1024);
  EXPECT_EQ(r.conference, "2");
  EXPECT_EQ(r.languageExt, ".SPA");
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.minutesAllowed, 45);
  EXPECT_EQ(r.nodeNumber, 2);
  EXPECT_EQ(r.comPort, 2);
  // The user record.
  EXPECT_EQ(r.city, "SPRINGFIELD, IL");
  EXPECT_EQ(r.dataPhone, "217-555-3434");
  EXPECT_EQ(r.homePhone, "217-555-1212");
  EXPECT_EQ(r.lastCallDate, "12-21-93");
  EXPECT_EQ(r.expertMode, "Y");
  EXPECT_EQ(r.protocol, "Z");
  EXPECT_EQ(r.lastScanDate, "931220");
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.timesOn, 42);
  EXPECT_EQ(r.pageLength, 23);
  EXPECT_EQ(r.uploads, 5);
  EXPECT_EQ(r.downloads, 12);
  // The comment is taken as it is from the user record, so all 30 bytes remain, blanks included.
  // USERS.SYS calls trim theirs.
  EXPECT_EQ(r.userComment, "Likes hangman                 ");
  EXPECT_EQ(r.expirationDate, "991231");
  EXPECT_EQ(r.pcboardSysBytesRead, 128);
  EXPECT_EQ(r.usersRecordBytesRead, 400);
}

TEST(ReadUsersSys, AUsersSysCallTakesTheCallerFromUsersSys) {
  const CallerRecord r = ReadCall(DropFileType::UsersSys);
  EXPECT_EQ(r.userName, "JOHN Q PUBLIC");  // the zero byte and blanks after it are gone
  EXPECT_EQ(r.password, "SECRET");
  // Offset 80 is read for PCBOARD.SYS calls only, so the ".SPA" in the fixture does not reach the
  // record.
  EXPECT_EQ(r.languageExt, "") << "not read for USERS.SYS";
  EXPECT_EQ(r.city, "SPRINGFIELD, IL");
  EXPECT_EQ(r.dataPhone, "217-555-3434");
  EXPECT_EQ(r.expertMode, "Y");
  EXPECT_EQ(r.protocol, "Z");
  EXPECT_EQ(r.securityLevel, 110);
  EXPECT_EQ(r.timesOn, 42);
  EXPECT_EQ(r.dailyDownloadBytes, 300000);
  // Trimmed here. When it goes into the user record it is padded to 30 bytes, which gives that
  // fixture's text again.
  EXPECT_EQ(r.userComment, "Likes hangman");
  EXPECT_EQ(r.elapsedTimeOn, 30);
  EXPECT_EQ(r.lastConference, 4);
  EXPECT_EQ(r.totalDownloadBytes, 1234567);
  EXPECT_EQ(r.totalUploadBytes, 7654321);
  EXPECT_EQ(r.messagesRead, 17);
  EXPECT_EQ(r.messagesLeft, -2);
  // From the user file: the dates only.
  EXPECT_EQ(r.lastCallDate, "12-21-93");
  EXPECT_EQ(r.expirationDate, "991231");
  EXPECT_EQ(r.lastScanDate, "931220");
}

// Holds for a USERS.SYS call as well because the fixtures describe the same caller: the city,
// phones, level and counts in the user record are then rewritten from what USERS.SYS gave.
TEST(WritePcboard, AnUnchangedCallIsWrittenBackByteForByte) {
  for (DropFileType type : {DropFileType::PcboardSys, DropFileType::UsersSys}) {
    SCOPED_TRACE(static_cast<int>(type));
    const CallerRecord r = ReadCall(type);
    EXPECT_EQ(WritePcboardSys(r, kUnchanged), PcboardSysFixture());
    EXPECT_EQ(WriteUsersRecord(r), UsersRecordFixture());
    if (type == DropFileType::UsersSys) {
      EXPECT_EQ(WriteUsersSys(r, kUnchanged, kNow), UsersSysFixture());
    }
  }
}

TEST(WritePcboard, TheSysopsChangesLandOnlyOnTheirPositions) {
  for (DropFileType type : {DropFileType::PcboardSys, DropFileType::UsersSys}) {
    SCOPED_TRACE(static_cast<int>(type));
    CallerRecord r = ReadCall(type);
    // Ten minutes taken, the level raised, the printer and alarm on, the display off, the
    // sysop flag set.
    r.securityLevel = 111;
    r.printerOn = -1;
    r.callerAlarm = -1;
    r.localDisplay = 0;
    r.sysopFlag = "X";
    const WriteBackValues times{.minutesLeft = 25, .minutesOn = 20, .timeAdjust = 10};

    const std::string sys = WritePcboardSys(r, times);
    // A switch that flips changes both of its bytes, " 0" against "-1". The minutes stay below
    // 256, so only the low byte of each two-byte number differs. The page bell at 4 was on and
    // stays on.
    EXPECT_EQ(Changed(PcboardSysFixture(), sys),
              Span({{0, 2}, {2, 2}, {6, 2}, {8, 1}, {54, 1}, {109, 1}}));
    EXPECT_EQ(sys.substr(0, 9), " 0-1-1-1X");
    EXPECT_EQ(sys[54], 20);
    EXPECT_EQ(sys[109], 25);

    const std::string user = WriteUsersRecord(r);
    // The raised level reaches the user record for both call types, going from 110 to 111 in its
    // one byte.
    EXPECT_EQ(Changed(UsersRecordFixture(), user), Span({{107, 1}}));
    EXPECT_EQ(static_cast<unsigned char>(user[107]), 111);

    if (type == DropFileType::UsersSys) {
      const std::string users = WriteUsersSys(r, times, {1993, 12, 21, 15, 2, 0});
      // The level, the time of day, and 30 + 10 minutes used today.
      EXPECT_EQ(Changed(UsersSysFixture(), users), Span({{145, 1}, {135, 1}, {137, 1}, {220, 1}}));
      EXPECT_EQ(users.substr(134, 6), "15:02 ");
      EXPECT_EQ(users[220], 40);
    }
  }
}

// Each row overwrites one field of a good record and checks one value, so a failure points at a
// single encoding.
TEST(ReadPcboardSys, BytesOneCaseAtATime) {
  struct Case {
    const char* name;
    int offset;
    std::string bytes;
    std::function<std::string(const CallerRecord&)> value;
    std::string expected;
  };
  // Takes a pointer to a number field of either width and returns a function that gives the
  // field's value as text, so numbers and strings can share one table.
  auto number = [](auto field) {
    return [field](const CallerRecord& r) { return std::to_string(r.*field); };
  };
  // Only the exact bytes "-1" switch a flag on and only a capital "Y" turns graphics on. The K
  // allowance 7FFF is 32767 * 1024 = 33553408, which needs the 32-bit field. The node number C8
  // reads as 200, not as a negative number, because single bytes are unsigned.
  const Case cases[] = {
      {"switch on", 2, "-1", number(&CallerRecord::printerOn), "-1"},
      {"switch off", 2, " 0", number(&CallerRecord::printerOn), "0"},
      {"switch other", 2, "1 ", number(&CallerRecord::printerOn), "0"},
      {"switch zeros", 6, std::string(2, '\0'), number(&CallerRecord::callerAlarm), "0"},
      {"graphics 7", 11, "7", [](const CallerRecord& r) { return r.graphicsMode; }, "N"},
      {"graphics 7 colour", 11, "7", number(&CallerRecord::colourFlag), "0"},
      {"graphics y", 11, "y", [](const CallerRecord& r) { return r.graphicsMode; }, "N"},
      {"sysop flag N", 8, "N", [](const CallerRecord& r) { return r.sysopFlag; }, "N"},
      {"K zero", 63, std::string(2, '\0'), number(&CallerRecord::downloadBytesAllowed), "0"},
      {"K 32767", 63, "\xFF\x7F", number(&CallerRecord::downloadBytesAllowed), "33553408"},
      {"node 200", 111, "\xC8", number(&CallerRecord::nodeNumber), "200"},
      {"COM 0", 125, "0", number(&CallerRecord::comPort), "0"},
      {"COM letter", 125, "A", number(&CallerRecord::comPort), "0"},
      {"COM 9", 125, "9", number(&CallerRecord::comPort), "9"},
      {"speed local", 18, "local", [](const CallerRecord& r) { return r.baudRate; }, "LOCAL"},
      {"speed blank", 18, "     ", [](const CallerRecord& r) { return r.baudRate; }, ""},
  };
  for (const Case& c : cases) {
    std::string sys = PcboardSysFixture();
    Put(sys, c.offset, c.bytes);
    // A new record for each row, so no value can be left over from the row before.
    CallerRecord r;
    r.dropFileType = DropFileType::PcboardSys;
    ReadPcboardSys(sys, DropFileType::PcboardSys, r);
    EXPECT_EQ(c.value(r), c.expected) << c.name;
  }
}

TEST(WritePcboardSys, WrittenBytesOneCaseAtATime) {
  struct Case {
    const char* name;
    std::function<void(CallerRecord&)> change;
    int offset;
    std::string bytes;
  };
  // The K allowance is divided without rounding, so 2047 bytes go back as 1. A switch is written
  // as whatever number it holds, which is why 5 comes out as " 5". Minus two minutes left is FE FF
  // as a 16-bit number.
  const Case cases[] = {
      {"graphics 7 goes back as N", [](CallerRecord&) {}, 11, "N"},
      {"empty sysop flag is a blank", [](CallerRecord& r) { r.sysopFlag = ""; }, 8, " "},
      {"K allowance as read", [](CallerRecord&) {}, 63, std::string("\x96\x00", 2)},
      {"K remainder dropped", [](CallerRecord& r) { r.downloadBytesAllowed = 2047; }, 63,
       std::string("\x01\x00", 2)},
      {"language trimmed", [](CallerRecord& r) { r.languageExt = " DE "; }, 80, "DE  "},
      {"page bell off", [](CallerRecord& r) { r.pageBell = 0; }, 4, " 0"},
      {"a flag that is neither", [](CallerRecord& r) { r.pageBell = 5; }, 4, " 5"},
      {"negative minutes left", [](CallerRecord&) {}, 109, "\xFE\xFF"},
  };
  for (const Case& c : cases) {
    std::string sys = PcboardSysFixture();
    // Set for the whole table, though only the first row looks at it: a "7" reads as "N", and "N"
    // is what goes back.
    Put(sys, 11, "7");
    CallerRecord r;
    r.dropFileType = DropFileType::PcboardSys;
    ReadPcboardSys(sys, DropFileType::PcboardSys, r);
    // The change comes after the read, which would overwrite it, and before the write, as the
    // sysop's changes do in a call.
    c.change(r);
    const std::string written = WritePcboardSys(r, {.minutesLeft = -2, .minutesOn = 12});
    EXPECT_EQ(written.substr(c.offset, c.bytes.size()), c.bytes) << c.name;
  }
  // Only PCBOARD.SYS calls write the language back.
  CallerRecord r = ReadCall(DropFileType::UsersSys);
  r.languageExt = "XX";
  // The four bytes come from the kept image, so the changed field is ignored for this call type.
  EXPECT_EQ(WritePcboardSys(r, kUnchanged).substr(80, 4), ".SPA");
}

TEST(ReadUsersSys, NamesWithZeroBytesAndTheExpertByte) {
  struct Case {
    int offset;
    std::string bytes;
    std::string CallerRecord::*field;
    std::string expected;
  };
  // Zero bytes turn into blanks before trimming, so one inside a name separates the words while
  // those at the ends disappear. The expert byte is compared with the number 1, so the letter "Y"
  // counts as not expert.
  const Case cases[] = {
      {40, std::string("JOHN DOE\0", 9) + std::string(17, ' '), &CallerRecord::userName,
       "JOHN DOE"},
      {40, std::string("JOHN\0DOE", 8) + std::string(18, '\0'), &CallerRecord::userName,
       "JOHN DOE"},
      {40, std::string(26, '\0'), &CallerRecord::userName, ""},
      {158, std::string("\0\0HI", 4) + std::string(27, ' '), &CallerRecord::userComment, "HI"},
      {140, std::string(1, '\1'), &CallerRecord::expertMode, "Y"},
      {140, std::string(1, '\0'), &CallerRecord::expertMode, "N"},
      {140, std::string(1, '\2'), &CallerRecord::expertMode, "N"},
      {140, "Y", &CallerRecord::expertMode, "N"},
  };
  for (const Case& c : cases) {
    std::string users = UsersSysFixture();
    Put(users, c.offset, c.bytes);
    CallerRecord r;
    ReadUsersSys(users, r);
    EXPECT_EQ(r.*c.field, c.expected) << c.offset;
  }
  // Sixteen bits of the message counts are kept, and written back sign-extended.
  std::string users = UsersSysFixture();
  PutLe(users, 250, 70000, 4);
  CallerRecord r = ReadCall(DropFileType::UsersSys);
  // A second read replaces the kept image as well as the fields, so the write below starts from
  // these bytes.
  ReadUsersSys(users, r);
  // 70000 is 11170 in hex; dropping all but the low 16 bits leaves 1170, which is 4464.
  EXPECT_EQ(r.messagesRead, 70000 - 65536);
  // 4464 is positive as a 16-bit number, so the upper two bytes are written as zeros and the
  // original 70000 is not restored.
  EXPECT_EQ(WriteUsersSys(r, kUnchanged, kNow).substr(250, 4), "\x70\x11\0\0"s);
}

TEST(PcbDayNumber, Dates) {
  EXPECT_EQ(PcbDayNumber(1900, 1, 1), 1);
  // The year part is (1993 * 36525 - 69397500) / 100 = 33968 with the fraction dropped. The 21
  // days and the 334 days before December bring it to 34323.
  EXPECT_EQ(PcbDayNumber(1993, 12, 21), 34323);
  EXPECT_EQ(PcbDayNumber(1993, 1, 21), 33968 + 21);
  EXPECT_EQ(PcbDayNumber(1993, 13, 21), 33968 + 21) << "a month past 12 adds nothing";
  EXPECT_EQ(PcbDayNumber(2000, 3, 1), 36525 + 59 + 1);
  // A blank or empty date gives 0 before any digits are looked at. The two-digit year is added to
  // 1900, so "00" means 1900 and "000101" is day 1.
  const struct {
    const char* yymmdd;
    std::uint16_t day;
  } kCases[] = {
      {"931221", 34323}, {"      ", 0}, {"", 0}, {"000101", 1}, {"991231", 36524},
  };
  for (const auto& c : kCases) EXPECT_EQ(PcbDayNumberOfYymmdd(c.yymmdd), c.day) << c.yymmdd;
  CallerRecord r = ReadCall(DropFileType::UsersSys);
  r.expirationDate = "931221";
  // 34323 is 8613 in hex, low byte first. It is above 32767, so it fits the field only as an
  // unsigned number.
  EXPECT_EQ(WriteUsersSys(r, kUnchanged, kNow).substr(222, 2), "\x13\x86"s);
  r.expirationDate = "      ";
  EXPECT_EQ(WriteUsersSys(r, kUnchanged, kNow).substr(222, 2), std::string(2, '\0'));
}

// The adjustment may be negative and larger than the minutes used: 30 - 40 is stored as -10, bytes
// F6 FF, and is not held at zero.
TEST(WriteUsersSys, TimeTheSysopTookIsAddedToTheMinutesUsedToday) {
  CallerRecord r = ReadCall(DropFileType::UsersSys);
  for (const auto& [adjust, expected] : {std::pair{5, 35}, {-40, -10}, {0, 30}}) {
    const std::string users =
        WriteUsersSys(r, {.timeAdjust = static_cast<std::int16_t>(adjust)}, kNow);
    // The casts to unsigned char stop a byte such as F6 from spreading its sign over the upper
    // bits when the two are joined. The outer cast then brings back the sign of the whole number.
    EXPECT_EQ(static_cast<std::int16_t>(static_cast<unsigned char>(users[220]) |
                                        static_cast<unsigned char>(users[221]) << 8),
              expected);
  }
}

TEST(WriteUsersRecord, LastCallDateAndValuesOutsideAByte) {
  CallerRecord r = ReadCall(DropFileType::PcboardSys);
  r.lastCallDate = "01-02-94";
  // Built from the last two characters, the first two, then the fourth and fifth: 94, 01, 02. It
  // is written because it differs from the 12-21-93 that was read.
  EXPECT_EQ(WriteUsersRecord(r).substr(87, 6), "940102");
  for (const auto& change : std::vector<std::function<void(CallerRecord&)>>{
           [](CallerRecord& c) { c.securityLevel = 256; },
           [](CallerRecord& c) { c.securityLevel = -1; },
           [](CallerRecord& c) { c.pageLength = 300; }}) {
    // Starts from a good record for each change, so each bad value has to cause the error by
    // itself.
    CallerRecord bad = ReadCall(DropFileType::UsersSys);
    change(bad);
    // Caught by hand so that the error number can be checked too. The failure line is reached only
    // if the write returns.
    try {
      WriteUsersRecord(bad);
      ADD_FAILURE() << "written";
    } catch (const platform::DosError& error) {
      EXPECT_EQ(error.Number(), platform::dos_error::kIllegalFunctionCall);
    }
  }
  // A USERS.SYS level of 300 fits its own two bytes but not the user file's one.
  CallerRecord high = ReadCall(DropFileType::UsersSys);
  high.securityLevel = 300;
  // 300 is 012C in hex and fills both bytes.
  EXPECT_EQ(WriteUsersSys(high, kUnchanged, kNow).substr(145, 2), "\x2C\x01"s);
  // The two records of one call can therefore disagree on what is allowed: USERS.SYS accepts this
  // level and the user record refuses it.
  EXPECT_THROW(WriteUsersRecord(high), platform::DosError);
}

TEST(PcboardRecords, ShortRecordsAreWrittenBackAsShortAsTheyWereRead) {
  const struct {
    std::size_t sys, user, users;
  } kCases[] = {{0, 0, 0}, {20, 100, 39}, {127, 399, 257}, {128, 400, 258}};
  // The rows are empty records, records that end partway, records one byte short and complete
  // ones. At 39 bytes USERS.SYS stops just before the updated mark; at 257 its last number,
  // offsets 254 to 257, is cut and so is not written.
  for (const auto& c : kCases) {
    CallerRecord r;
    r.dropFileType = DropFileType::UsersSys;
    ReadPcboardSys(PcboardSysFixture().substr(0, c.sys), DropFileType::UsersSys, r);
    ReadUsersRecord(UsersRecordFixture().substr(0, c.user), DropFileType::UsersSys, r);
    ReadUsersSys(UsersSysFixture().substr(0, c.users), r);
    r.securityLevel = 0;  // whatever the short USERS.SYS gave, it must fit a byte
    r.pageLength = 0;
    EXPECT_EQ(WritePcboardSys(r, {}).size(), c.sys);
    EXPECT_EQ(WriteUsersRecord(r).size(), c.user);
    EXPECT_EQ(WriteUsersSys(r, {}, kNow).size(), c.users);
    // The bytes that were there and are not written stay as they were.
    const std::string user = WriteUsersRecord(r);
    // Offsets 0 to 24 come before the first field of the table. The min keeps the comparison
    // within a record shorter than that.
    EXPECT_EQ(user.substr(0, std::min<std::size_t>(c.user, 25)),
              UsersRecordFixture().substr(0, std::min<std::size_t>(c.user, 25)));
  }
  // A field the end of the record cuts through is left as it was, not moved.
  std::string cut = UsersRecordFixture().substr(0, 40);
  // The two leading blanks matter. Reading trims them, so if the city were written back its text
  // would move two places to the left. The field needs bytes 25 to 48 and the record ends at 40,
  // so it is skipped.
  Put(cut, 25, "  SPRINGF");
  CallerRecord c;
  c.dropFileType = DropFileType::PcboardSys;
  ReadUsersRecord(cut, DropFileType::PcboardSys, c);
  EXPECT_EQ(WriteUsersRecord(c), cut);
  // Missing bytes read as zeros: a PCBOARD.SYS cut after the speed has no record number.
  CallerRecord r;
  // The 23 bytes end exactly after the speed at 18 to 22, so the speed is complete and the record
  // number at 23 comes from the zero fill.
  ReadPcboardSys(PcboardSysFixture().substr(0, 23), DropFileType::PcboardSys, r);
  EXPECT_EQ(r.baudRate, "2400");
  EXPECT_EQ(r.recordNumber, 0);
  // Longer input than a record: the rest is not the record's.
  ReadPcboardSys(PcboardSysFixture() + "more", DropFileType::PcboardSys, r);
  // At most 128 bytes are taken, so the four extra characters reach neither the image nor the
  // count of bytes read.
  EXPECT_EQ(WritePcboardSys(r, kUnchanged), PcboardSysFixture());
}

TEST(PcboardDat, WhereItIsAndTheUserFileLine) {
  const struct {
    const char* drop;
    DropFileType type;
    const char* pcbdat;
    const char* path;
  } kCases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropFileType::PcboardSys, "", "C:\\PCB\\PCBOARD.DAT"},
      {"C:\\PCB\\USERS.SYS", DropFileType::UsersSys, "", "C:\\PCB\\PCBOARD.DAT"},
      {"C:\\PCB\\NODE2\\PCBOARD.SYS", DropFileType::PcboardSys, "D:\\PCB\\pcboard.dat",
       "D:\\PCB\\pcboard.dat"},
      {"C:\\PCB\\USERS.SYS", DropFileType::UsersSys, "D:\\X.DAT", "D:\\X.DAT"},
      {"PCBOARD.SYS", DropFileType::PcboardSys, "", "PCBOARD.DAT"},
      {"MYUSERS.SYS", DropFileType::UsersSys, "", "MYPCBOARD.DAT"},
  };
  // With a PCBDAT value the path is returned as given. Without one, a PCBOARD.SYS path swaps its
  // last three characters for "DAT", while a USERS.SYS path loses its last nine. That cut goes by
  // length alone and does not look for a backslash, so "MYUSERS.SYS" keeps its "MY".
  for (const auto& c : kCases) {
    EXPECT_EQ(PcboardDatPath(c.drop, c.type, c.pcbdat), c.path) << c.drop;
  }
  EXPECT_EQ(PcboardSysBesideUsersSys("C:\\PCB\\USERS.SYS"), "C:\\PCB\\PCBOARD.SYS");

  std::vector<std::string> lines(119, "x");
  lines[28] = " C:\\PCB\\MAIN\\USERS ";
  EXPECT_EQ(UsersFileOfPcboardDat(lines), " C:\\PCB\\MAIN\\USERS ") << "as read";
  lines.resize(118);
  try {
    UsersFileOfPcboardDat(lines);
    ADD_FAILURE() << "a short PCBOARD.DAT was taken";
  } catch (const platform::DosError& error) {
    EXPECT_EQ(error.Number(), platform::dos_error::kInputPastEnd);
  }
}

}  // namespace
}  // namespace dropfiles
