// Taking file names apart: drive letters, roots, both separators, empty components, and the
// names that cannot be files.
#include "platform/files/dos_path.h"

#include <limits.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/system/errors.h"

namespace platform {
namespace {

using namespace std::string_literals;

TEST(ParseDosPath, DriveRootAndComponents) {
  struct Case {
    std::string path;
    char drive;
    bool rooted;
    bool endsWithSeparator;
    std::vector<std::string> names;
  };
  // Doubled and trailing separators leave no component; only the flag records the last one. The
  // parser keeps "." and ".." as plain names, since Resolve is what acts on them. "C:" has nothing
  // after the drive, so both flags are false.
  const Case kCases[] = {
      {"C:\\BBS\\DOOR.SYS", 'C', true, false, {"BBS", "DOOR.SYS"}},
      {"d:door.sys", 'D', false, false, {"door.sys"}},
      {"/srv/bbs//node1/", 0, true, true, {"srv", "bbs", "node1"}},
      {"NODE1\\..\\.\\X", 0, false, false, {"NODE1", "..", ".", "X"}},
      {"1:\\X", 0, false, false, {"1:", "X"}},  // a digit is no drive letter
      {"C:", 'C', false, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const DosPath parsed = ParseDosPath(c.path);
    EXPECT_EQ(parsed.drive, c.drive);
    EXPECT_EQ(parsed.rooted, c.rooted);
    EXPECT_EQ(parsed.endsWithSeparator, c.endsWithSeparator);
    // The names are views into `c.path`, copied into strings here to compare with the expected
    // ones.
    EXPECT_EQ(std::vector<std::string>(parsed.names.begin(), parsed.names.end()), c.names);
  }
}

TEST(ParseDosPath, NamesThatCannotBeFilesAreBadFileNames) {
  // The `s` suffix keeps the bytes after the NUL; a plain literal would stop there and pass as
  // "C:\A".
  const std::string kBad[] = {"", "C:\\A\0B"s, "C:\\" + std::string(NAME_MAX + 1, 'A')};
  for (const std::string& path : kBad) {
    try {
      ParseDosPath(path);
      // Records the failure without throwing, so the remaining names are still tried.
      ADD_FAILURE() << "accepted " << path.size() << " bytes";
    } catch (const DosError& e) {
      EXPECT_EQ(e.Number(), dos_error::kBadFileName);
    }
  }
  // The limit is inclusive: a component of exactly NAME_MAX bytes is accepted.
  EXPECT_EQ(ParseDosPath("C:\\" + std::string(NAME_MAX, 'A')).names.size(), 1u);
}

TEST(SameNameIgnoringCase, AsciiLettersOnly) {
  EXPECT_TRUE(SameNameIgnoringCase("Door.Sys", "DOOR.SYS"));
  EXPECT_FALSE(SameNameIgnoringCase("DOOR.SYS", "DOOR.SY"));
  // These bytes differ by 0x20, just as ASCII cases do, so folding by that bit alone would wrongly
  // match them.
  EXPECT_FALSE(SameNameIgnoringCase("\xE9", "\xC9"));  // Latin-1 e-acute pair stays apart
}

TEST(Join, OneSlashBetween) {
  EXPECT_EQ(Join("/srv/bbs", "X"), "/srv/bbs/X");
  EXPECT_EQ(Join("/", "X"), "/X");
  EXPECT_EQ(Join("", "X"), "/X");
}

}  // namespace
}  // namespace platform
