// doorcfg's command line: the full-screen run, --help, the script form and the same checks the
// fields make.
#include "doorcfg/doorcfg_args.h"

#include <gtest/gtest.h>

#include <vector>

namespace doorcfg {
namespace {

using Mode = DoorcfgCommand::Mode;

// The vector parameter lets a test write its arguments as a braced list. The command holds its own
// strings, so it stays valid after the vector and the temporary argument strings are gone.
DoorcfgCommand Parse(std::vector<std::string_view> args) {
  return ParseDoorcfgCommand(args);
}

TEST(DoorcfgCommand, ModesAndTheValuesOfTheScriptForm) {
  EXPECT_EQ(Parse({}).mode, Mode::kInteractive);
  EXPECT_EQ(Parse({"--help"}).mode, Mode::kHelp);
  EXPECT_EQ(Parse({"-h"}).mode, Mode::kHelp);
  EXPECT_EQ(Parse({"--version"}).mode, Mode::kVersion);
  EXPECT_EQ(Parse({"-V"}).mode, Mode::kVersion);
  // --version has to stand alone: a well-formed option after it makes the whole command line bad.
  EXPECT_EQ(Parse({"--version", "--node", "1"}).mode, Mode::kBad);

  // Mixes both ways of giving a value, as the next argument and after an equals sign, and leaves
  // blanks and a tab at the ends to be trimmed.
  const DoorcfgCommand command =
      Parse({"--node", "003", "--drop-file", "c:\\bbs\\node3\\door.sys", "--bbs-name=  The Gallows",
             "--first", "\tSam", "--last", "Sysop  "});
  // The fields hold the values only for kWrite, so a refusal stops the test here and prints its
  // reason.
  ASSERT_EQ(command.mode, Mode::kWrite) << command.error;
  EXPECT_EQ(NodeFileName(command.fields[kNodeField]), "nosc3.cfg");
  EXPECT_EQ(NodeFileBytes(command.fields),
            "C:\\BBS\\NODE3\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop")
      << "the path upper-cased as typing it would be";

  // UTF-8 in, code page 437 out, as the form stores what is typed: é is 82h, ü 81h, ° F8h;
  // a name of 20 such characters fills its field.
  const DoorcfgCommand cp437 =
      Parse({"--node", "1", "--drop-file", "c:\\caf\xC3\xA9\\door.sys", "--bbs-name",
             "Caf\xC3\xA9 \xC3\xBC 90\xC2\xB0", "--first", "Ren\xC3\xA9", "--last",
             std::string(10, 'e') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"});
  // The last name is 30 bytes of UTF-8 but 20 characters (10 + 10), so it passes only if the
  // length is counted in characters.
  ASSERT_EQ(cp437.mode, Mode::kWrite) << cp437.error;
  // The accented letter in the path stays 82h: upper-casing touches only the plain letters around
  // it.
  EXPECT_EQ(NodeFileBytes(cp437.fields),
            "C:\\CAF\x82\\DOOR.SYS\r\nCaf\x82 \x81 90\xF8\r\nRen\x82\r\n" + std::string(10, 'e') +
                std::string(10, '\x82'));
}

TEST(DoorcfgCommand, TheChecksOfTheFields) {
  // Options sit at even indexes and their values at odd ones; the loop below relies on this.
  const std::vector<std::string_view> good = {"--node",     "1",    "--drop-file", "C:\\DOOR.SYS",
                                              "--bbs-name", "BBS",  "--first",     "Sam",
                                              "--last",     "Sysop"};
  // 3 + 58 = 61 characters, one more than the path field holds.
  const std::string path61 = "C:\\" + std::string(58, 'P');
  const std::string name21(21, 'N');
  // The value is a std::string because the arguments are views into it and it has to outlive the
  // parse. C2 85 is valid UTF-8 for the control character 85h, so it is refused as a control and
  // not as bad UTF-8. A lone 82h, a C3h with nothing after it and the overlong C0 A9 are not UTF-8
  // at all. The last case is 22 bytes but 21 characters, one too many for a name.
  const struct {
    const char* option;  // replaced with the bad value
    std::string value;
    const char* error;
  } kCases[] = {
      {"--node", "", "--node needs a value"},
      {"--node", "  ", "--node needs a value"},
      {"--node", "1a", "--node takes digits only"},
      {"--node", "-1", "--node takes digits only"},
      {"--node", "1000", "--node is longer than 3 characters"},
      {"--drop-file", path61, "--drop-file is longer than 60 characters"},
      {"--bbs-name", " \t ", "--bbs-name needs a value"},
      {"--first", name21, "--first is longer than 20 characters"},
      {"--last", name21, "--last is longer than 20 characters"},
      // One line of code page 437 text, as the full-screen form takes it.
      {"--bbs-name", "The\r\nGallows",
       "--bbs-name holds a control character (0Dh): a value is "
       "one line of text"},
      {"--bbs-name", "The \x1B[5mGallows",
       "--bbs-name holds a control character (1Bh): a value "
       "is one line of text"},
      {"--first", "Sam\t", "--first holds a control character (09h): a value is one line of text"},
      {"--last", "Sys\x7Fop",
       "--last holds a control character (7Fh): a value is one line of text"},
      {"--last", "Sys\xC2\x85op",
       "--last holds a control character (85h): a value is one line of text"},
      {"--bbs-name", "The \xE2\x82\xAC Board",
       "--bbs-name holds \xE2\x82\xAC (U+20AC), which code page 437 lacks"},
      {"--first", "\xE2\x98\xBA", "--first holds \xE2\x98\xBA (U+263A), which code page 437 lacks"},
      {"--bbs-name", "Caf\x82", "--bbs-name is not UTF-8 text (byte 82h)"},
      {"--bbs-name", "Caf\xC3", "--bbs-name is not UTF-8 text (byte C3h)"},
      {"--bbs-name", "Caf\xC0\xA9", "--bbs-name is not UTF-8 text (byte C0h)"},
      {"--bbs-name", "\xF0\x9F\x8E\xB2",
       "--bbs-name holds \xF0\x9F\x8E\xB2 (U+01F3B2), which code page 437 lacks"},
      {"--first", std::string(20, 'e') + "\xC3\xA9", "--first is longer than 20 characters"},
  };
  for (const auto& c : kCases) {
    // A fresh copy for each case, so exactly one value is bad at a time.
    std::vector<std::string_view> args = good;
    for (std::size_t i = 0; i < args.size(); i += 2) {
      if (args[i] == c.option) args[i + 1] = c.value;
    }
    const DoorcfgCommand command = Parse(args);
    EXPECT_EQ(command.mode, Mode::kBad) << c.option << " " << c.value;
    EXPECT_EQ(command.error, c.error);
  }
  // The unchanged list is accepted, so each refusal above comes from the value put in.
  EXPECT_EQ(Parse(good).mode, Mode::kWrite);
  // The other four options are absent too, yet the repeated one is what gets reported.
  EXPECT_EQ(Parse({"--node", "1", "--node=2"}).error, "--node is given twice");
  // Dropping the final two entries removes --last together with its value.
  const std::vector<std::string_view> missing(good.begin(), good.end() - 2);
  EXPECT_EQ(Parse(missing).error, "--last is missing");
  EXPECT_EQ(Parse({"--node"}).error, "--node needs a value");
  // A shortened option name is not taken for the full one.
  EXPECT_EQ(Parse({"--nod", "1"}).error, "unknown argument --nod");
  EXPECT_EQ(Parse({"--help", "--node", "1"}).mode, Mode::kBad);
}

}  // namespace
}  // namespace doorcfg
