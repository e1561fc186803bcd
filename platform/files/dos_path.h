// A file name as a DOS program writes it, taken apart before anything is looked up: the drive
// letter, whether it starts at the root, its components (backslash and slash both separate
// them, empty ones are dropped), and matching a name without regard to case. Nothing here
// touches the disk; FileSystem::Resolve walks the parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsSeparator(char c);
// `path` begins with a drive: a letter and a colon.
bool StartsWithDrive(std::string_view path);

// ASCII letters compared without regard to case, every other byte as it is.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// A path split into its parts; nothing is looked up yet.
struct DosPath {
  char drive = 0;  // upper-case drive letter, 0 for none
  bool rooted = false;
  bool endsWithSeparator = false;
  std::vector<std::string_view> names;  // empty components dropped
};

// The parts of `path`, which they point into. DosError 64 for an empty name, a NUL byte or a
// component longer than a host name may be.
DosPath ParseDosPath(std::string_view path);

// `name` appended to the host directory `dir` with one slash between.
std::string Join(const std::string& dir, std::string_view name);

}  // namespace platform
