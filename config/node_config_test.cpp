// The node configuration file: the four lines as the door reads them (trimmed, path upper-cased
// with its environment tokens replaced), the GTUSER.BBS port and node lines, a file that is too
// short, and the file as doorcfg writes it.
#include "config/node_config.h"

#include <gtest/gtest.h>

#include "platform/system/errors.h"
#include "platform/testing/fakes.h"

namespace config {
namespace {

using platform::testing::MapEnvironment;

// Parses a whole file held in memory as the door would. With the default empty environment each
// known token is replaced by empty text, and a DosError from a short file passes through to the
// calling test.
NodeConfig Read(const std::string& bytes, const MapEnvironment& env = {}) {
  platform::TextReader reader(bytes);
  return ReadNodeConfig(reader, env);
}

TEST(ReadNodeConfig, TrimsTheLinesAndUpperCasesThePath) {
  // Only the path changes case; the name lines are just trimmed. In the last row the fifth line is
  // never read, so surplus lines do no harm here.
  const struct {
    const char* bytes;
    const char* path;
  } kCases[] = {
      {"C:\\WC30\\NODE1\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop\r\n", "C:\\WC30\\NODE1\\DOOR.SYS"},
      {"  c:\\bbs\\door.sys  \r\n  The Gallows \r\n Sam\r\nSysop  \r\n", "C:\\BBS\\DOOR.SYS"},
      {"c:\\bbs\\door.sys\r\nThe Gallows\r\nSam\r\nSysop", "C:\\BBS\\DOOR.SYS"},  // no last CR LF
      {"c:\\bbs\\door.sys\nThe Gallows\nSam\nSysop\n", "C:\\BBS\\DOOR.SYS"},      // edited on Linux
      {"c:\\bbs\\d\x81r.sys\r\nThe Gallows\r\nSam\r\nSysop\r\nextra\r\n",
       "C:\\BBS\\D\x81R.SYS"},  // code page 437 letters are left alone
  };
  for (const auto& c : kCases) {
    const NodeConfig config = Read(c.bytes);
    EXPECT_EQ(config.dropFilePath, c.path) << c.bytes;
    EXPECT_EQ(config.bbsName, "The Gallows") << c.bytes;
    EXPECT_EQ(config.sysopFirst, "Sam") << c.bytes;
    EXPECT_EQ(config.sysopLast, "Sysop") << c.bytes;
    EXPECT_EQ(config.sysopName, "Sam Sysop") << c.bytes;
  }
}

TEST(ReadNodeConfig, ReplacesTheFirstOccurrenceOfEachToken) {
  const MapEnvironment env(
      {{"PCBDRIVE", "C:"}, {"PCBDIR", "\\pcb"}, {"PCBNODE", "3"}, {"WCNODEID", "12"}});
  // Upper-casing comes before replacement, which is why %PcbDir% matches while its value \pcb
  // stays lower case. Tokens are looked up in the table's order, not the text's, so the row
  // holding all four still gives 12, 3, \pcb, C: in place. A name without its closing percent sign
  // is no token.
  const struct {
    const char* line1;
    const char* path;
  } kCases[] = {
      {"%PCBDRIVE%%PCBDIR%\\PCBOARD.SYS", "C:\\pcb\\PCBOARD.SYS"},  // values keep their case
      {"%pcbdrive%%PcbDir%\\pcboard.sys", "C:\\pcb\\PCBOARD.SYS"},
      {"C:\\NODE%PCBNODE%\\%PCBNODE%DOOR.SYS", "C:\\NODE3\\%PCBNODE%DOOR.SYS"},
      {"C:\\WC\\NODE%WCNODEID%\\DOOR.SYS", "C:\\WC\\NODE12\\DOOR.SYS"},
      {"%WCNODEID%%PCBNODE%%PCBDIR%%PCBDRIVE%", "123\\pcbC:"},
      {"%UNKNOWN%\\DOOR.SYS", "%UNKNOWN%\\DOOR.SYS"},
      {"%PCBDRIVE\\DOOR.SYS", "%PCBDRIVE\\DOOR.SYS"},
  };
  for (const auto& c : kCases) {
    // The three filler lines are needed because ReadNodeConfig throws unless it can read four.
    EXPECT_EQ(Read(std::string(c.line1) + "\r\nB\r\nS\r\nL\r\n", env).dropFilePath, c.path)
        << c.line1;
  }
  // An unset variable gives empty text.
  EXPECT_EQ(Read("%PCBDRIVE%\\PCB%PCBNODE%\\PCBOARD.SYS\r\nB\r\nS\r\nL").dropFilePath,
            "\\PCB\\PCBOARD.SYS");
}

TEST(ReadNodeConfig, FewerThanFourLinesIsInputPastEnd) {
  for (const char* bytes :
       {"", "C:\\DOOR.SYS", "C:\\DOOR.SYS\r\nB\r\nS\r\n", "A\r\nB\r\nC\x1A\r\nD"}) {
    try {
      Read(bytes);
      // Without this a read that wrongly succeeds would pass unnoticed, since the check on the
      // number runs only in the handler.
      ADD_FAILURE() << "read four lines from " << bytes;
    } catch (const platform::DosError& error) {
      EXPECT_EQ(error.Number(), platform::dos_error::kInputPastEnd) << bytes;
    }
  }
}

TEST(ReadGtUserLines, PortAndNodeFromLinesFiveAndSix) {
  const struct {
    // An empty value leaves the reader at its end, so both numbers stay 1; "2" and a line end sets
    // the port and leaves the node at 1. Text that is no number also gives 1, and 99999 is held at
    // 32767, the 16-bit maximum.
    const char* extra;  // what follows line 4
    const char* comPortText;
    std::int16_t comPort;
    std::int16_t node;
  } kCases[] = {
      {"", "", 1, 1},
      {"2\r\n3\r\n", "2", 2, 3},
      {"2\r\n3", "2", 2, 3},
      {"2\r\n", "2", 2, 1},
      {"0\r\n-5\r\n", "0", 1, 1},
      {" 4 \r\n 12\r\n", " 4 ", 4, 12},
      {"COM2\r\nNODE3\r\n", "COM2", 1, 1},
      {"\r\n\r\n", "", 1, 1},
      {"99999\r\n2\r\n", "99999", 32767, 2},
  };
  for (const auto& c : kCases) {
    platform::TextReader reader(std::string("C:\\GT\\GTUSER.BBS\r\nB\r\nS\r\nL\r\n") + c.extra);
    NodeConfig config = ReadNodeConfig(reader, MapEnvironment{});
    ReadGtUserLines(reader, config);
    // The port text is kept exactly as read, blanks included, even where the number falls back to
    // 1.
    EXPECT_EQ(config.comPortText, c.comPortText) << c.extra;
    EXPECT_EQ(config.comPort, c.comPort) << c.extra;
    EXPECT_EQ(config.nodeNumber, c.node) << c.extra;
  }
}

TEST(FormatNodeConfig, LineEndsBetweenLinesNoneAfterTheLast) {
  const std::array<std::string, 4> lines = {"C:\\BBS\\DOOR.SYS", "The Gallows", "Sam", "Sysop"};
  const std::string bytes = FormatNodeConfig(lines);
  EXPECT_EQ(bytes, "C:\\BBS\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop");
  // Both readers must accept a fourth line with no line end, as that is how the file is written.
  EXPECT_EQ(NodeConfigLines(bytes), lines);
  EXPECT_EQ(Read(bytes).sysopName, "Sam Sysop");
}

TEST(NodeConfigLines, MissingLinesReadEmpty) {
  // Unlike ReadNodeConfig, a short file is no error here, so doorcfg can still offer it for
  // editing.
  EXPECT_EQ(NodeConfigLines("C:\\BBS\\DOOR.SYS\r\nThe Gallows\r\n"),
            (std::array<std::string, 4>{"C:\\BBS\\DOOR.SYS", "The Gallows", "", ""}));
  // The copy stops at four lines; a fifth would run past the array.
  EXPECT_EQ(NodeConfigLines("a\r\nb\r\nc\r\nd\r\ne\r\n"),
            (std::array<std::string, 4>{"a", "b", "c", "d"}));
}

TEST(NodeConfigFileName, NoscNodeCfg) {
  // The number is neither padded nor range-checked; 0 and 999 are the ends of what doorcfg's usage
  // text allows.
  const struct {
    int node;
    const char* name;
  } kCases[] = {{1, "nosc1.cfg"},
                {0, "nosc0.cfg"},
                {7, "nosc7.cfg"},
                {12, "nosc12.cfg"},
                {999, "nosc999.cfg"}};
  for (const auto& c : kCases) EXPECT_EQ(NodeConfigFileName(c.node), c.name);
}

}  // namespace
}  // namespace config
