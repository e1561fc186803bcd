// `hangdoor --check`: a node's set-up looked at before its first caller, with no call, no
// screen and no file touched. The node configuration file as the start-up reads it, the drop
// file it names (where it resolves, the drive variable it needs, its format and the readers'
// notes), and whether the door could write its own files in its directory. One line a check;
// the game adds its categories. The lines and the exit code are built here, printed by the
// program.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"

namespace doorkit {

struct CheckLine {
  enum class Verdict { kOk, kNote, kFail };
  Verdict verdict = Verdict::kOk;
  std::string text;
};

// The services a check reads through; nothing is written with them.
struct CheckServices {
  const platform::Environment& env;
  const platform::FileSystem& files;
  platform::Clock& clock;
};

// The node file, the drop file's path, and the drop file itself. `dropFile`, when given,
// stands for line 1 of the node file (it is taken as the start-up takes line 1).
std::vector<CheckLine> CheckNodeFile(const CheckServices& services, std::string_view nodeFile,
                                     const std::optional<std::string>& dropFile);

// Whether each of `names` could be written, or created, in the current directory.
CheckLine CheckWritable(const CheckServices& services, std::span<const std::string_view> names);

// "ok    <text>", "note  <text>", "FAIL  <text>".
std::string FormatCheckLine(const CheckLine& line);
// 0 when no check failed (a note is no failure), else 1.
int CheckExitCode(std::span<const CheckLine> lines);

}  // namespace doorkit
