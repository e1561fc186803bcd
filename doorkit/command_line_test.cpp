// The door's command line.
#include "doorkit/command_line.h"

#include <gtest/gtest.h>

#include "platform/testing/fakes.h"

namespace doorkit {
namespace {

TEST(CommandLine, Table) {
  struct Case {
    const char* raw;
    const char* irqVariable;  // nullptr: IRQ unset
    const char* firstWord;
    bool local;
    bool fossil;
    int irq;
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    platform::testing::MapEnvironment env;
    if (c.irqVariable) env.Set("IRQ", c.irqVariable);
    const CommandLine line = ParseCommandLine(c.raw, env);
    EXPECT_EQ(line.firstWord, c.firstWord);
    EXPECT_EQ(line.local, c.local);
    EXPECT_EQ(line.fossil, c.fossil);
    EXPECT_EQ(line.irqNumber, c.irq);
  }
}

TEST(CommandLine, WholeLineKeptUpperCase) {
  platform::testing::MapEnvironment env;
  EXPECT_EQ(ParseCommandLine("  nosc1.cfg /fd", env).whole, "NOSC1.CFG /FD");
  const char* argv[] = {"hangdoor", "nosc1.cfg", "/FD"};
  EXPECT_EQ(JoinArguments(3, argv), "nosc1.cfg /FD");
}

}  // namespace
}  // namespace doorkit
