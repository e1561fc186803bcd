// The door's command line.
#include "doorkit/command_line.h"

#include <gtest/gtest.h>

#include "platform/testing/fakes.h"

namespace doorkit {
namespace {

// Each row is parsed on its own and four fields are compared. The drop file is not among them: the
// two rows that name one check that "/usr/local/fd/8" and "/srv/local", taken out as the option's
// path, set no switch.
TEST(CommandLine, Table) {
  struct Case {
    const char* raw;
    const char* irqVariable;  // nullptr: IRQ unset
    const char* firstWord;
    bool local;
    bool fossil;
    int irq;
  };
  // Only two characters after the first "/" are read as a number. So "/12/FD" gives "12" and irq
  // 12, while its "/FD" still sets fossil; in "/fd /5" those characters are "FD", which read as 0,
  // and the 5 is not looked at.
  const Case cases[] = {
      {"local", nullptr, "LOCAL", true, false, 0},
      {"  LOCAL", nullptr, "LOCAL", true, false, 0},
      {"c:\\bbs\\nosc1.cfg /fd", nullptr, "C:\\BBS\\NOSC1.CFG", false, true, 0},
      {"nosc1.cfg /4", nullptr, "NOSC1.CFG", false, false, 4},
      {"nosc1.cfg /%IRQ%", "7", "NOSC1.CFG", false, false, 7},
      {"nosc1.cfg *%irq%", "5", "NOSC1.CFG", false, false, 5},
      {"nosc1.cfg %IRQ%", "7", "NOSC1.CFG", false, false, 0},  // neither "/" nor "*"
      {"nosc1.cfg /12 /FD", nullptr, "NOSC1.CFG", false, true, 12},
      {"nosc1.cfg /x", nullptr, "NOSC1.CFG", false, false, 0},
      {"nosc1.cfg *", nullptr, "NOSC1.CFG", false, false, 0},
      {"    ", nullptr, "", false, false, 0},
      {"", nullptr, "", false, false, 0},
      {"nosc2.cfg LOCAL", nullptr, "NOSC2.CFG", true, false, 0},
      {"nosc1.cfg /5", nullptr, "NOSC1.CFG", false, false, 5},
      {"nosc1.cfg %IRQ% *", "9", "NOSC1.CFG", false, false, 9},
      {"nosc1.cfg /fd /5", nullptr, "NOSC1.CFG", false, true, 0},  // the first "/" counts
      {"nosc1.cfg /12/FD", nullptr, "NOSC1.CFG", false, true, 12},
      // Unix paths: their slashes, "local", "fd" and digits are no switches.
      {"/usr/local/etc/nosc1.cfg /FD", nullptr, "/USR/LOCAL/ETC/NOSC1.CFG", false, true, 0},
      {"/usr/local/etc/nosc1.cfg", nullptr, "/USR/LOCAL/ETC/NOSC1.CFG", false, false, 0},
      {"/srv/fdoors/nosc1.cfg", nullptr, "/SRV/FDOORS/NOSC1.CFG", false, false, 0},
      {"/srv/fdoors/nosc1.cfg /fd", nullptr, "/SRV/FDOORS/NOSC1.CFG", false, true, 0},
      {"/bbs/n/4/nosc1.cfg", nullptr, "/BBS/N/4/NOSC1.CFG", false, false, 0},
      {"/bbs/n/4/nosc1.cfg /3", nullptr, "/BBS/N/4/NOSC1.CFG", false, false, 3},
      {"/bbs/*/%irq%/nosc1.cfg", "7", "/BBS/*/%IRQ%/NOSC1.CFG", false, false, 0},
      {"/home/localuser/nosc1.cfg local", nullptr, "/HOME/LOCALUSER/NOSC1.CFG", true, false, 0},
      {"nosc1.cfg --drop-file /usr/local/fd/8/DOOR.SYS", nullptr, "NOSC1.CFG", false, false, 0},
      {"nosc1.cfg /FD --drop-file /srv/local/DOOR.SYS", nullptr, "NOSC1.CFG", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // A new environment for each row, so an IRQ set by one row cannot reach the next.
    platform::testing::MapEnvironment env;
    if (c.irqVariable) env.Set("IRQ", c.irqVariable);
    const CommandLine line = ParseCommandLine(c.raw, env);
    // A blank line has no words, so the parser returns early and these four checks see the
    // defaults: empty text, false, false and 0.
    EXPECT_EQ(line.firstWord, c.firstWord);
    EXPECT_EQ(line.local, c.local);
    EXPECT_EQ(line.fossil, c.fossil);
    EXPECT_EQ(line.irqNumber, c.irq);
  }
}

TEST(CommandLine, DropFileNamedAfterThePath) {
  struct Case {
    const char* raw;
    const char* dropFile;  // nullptr: none named
  };
  // The option counts only after the first word, so "--drop-file" inside the configuration path
  // names nothing. Expected paths are in upper case because the whole line is converted before it
  // is split.
  const Case cases[] = {
      {"nosc1.cfg /FD", nullptr},
      {"/srv/--drop-file/nosc1.cfg /FD", nullptr},
      {"nosc1.cfg /FD --drop-file /srv/bbs/drop/node3/door.sys", "/SRV/BBS/DROP/NODE3/DOOR.SYS"},
      {"nosc1.cfg --DROP-FILE=/srv/drop/DOOR32.SYS /fd", "/SRV/DROP/DOOR32.SYS"},
      {"nosc1.cfg /FD --drop-file", ""},  // no path: nothing the door could read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    platform::testing::MapEnvironment env;
    const CommandLine line = ParseCommandLine(c.raw, env);
    // ASSERT, not EXPECT: on a mismatch the test ends here, before an empty optional could be
    // dereferenced below. An option without a path still has a value, the empty text.
    ASSERT_EQ(line.dropFile.has_value(), c.dropFile != nullptr);
    if (c.dropFile) {
      EXPECT_EQ(*line.dropFile, c.dropFile);
    }
  }
}

TEST(CommandLine, WholeLineKeptUpperCase) {
  platform::testing::MapEnvironment env;
  // The two leading blanks go, the one between the words stays.
  EXPECT_EQ(ParseCommandLine("  nosc1.cfg /fd", env).whole, "NOSC1.CFG /FD");
  const char* argv[] = {"hangdoor", "nosc1.cfg", "/FD"};
  // The count of 3 includes the program's name, which is left out of the joined line. Case is kept
  // here, since only ParseCommandLine changes it.
  EXPECT_EQ(JoinArguments(3, argv), "nosc1.cfg /FD");
}

}  // namespace
}  // namespace doorkit
