// The checks of a node's set-up.
#include "doorkit/node_check.h"

#include "config/node_config.h"
#include "doorkit/drop_file_io.h"
#include "doorkit/end_call.h"
#include "doorkit/sysop_log.h"
#include "dropfiles/drop_file_name.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"

namespace doorkit {

namespace {

using Verdict = CheckLine::Verdict;

// Puts the number first, then the standard text for it, then the exception's own message: number
// 53 starts "error 53 (" and what() follows the closing bracket.
std::string ErrorText(const platform::DosError& error) {
  return "error " + std::to_string(error.Number()) + " (" +
         std::string(ErrorMessageText(error.Number())) + "): " + error.what();
}

// The separator goes in only once some text has been gathered, so {"a", "b"} with "; " gives "a;
// b", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += between;
    text += part;
  }
  return text;
}

}  // namespace

// Works in stages, node file, then drop-file path, then contents, and returns at the first stage
// that fails, since the later ones depend on it. A kFail line is therefore the last one in the
// result.
std::vector<CheckLine> CheckNodeFile(const CheckServices& services, std::string_view nodeFile,
                                     const std::optional<std::string>& dropFile) {
  std::vector<CheckLine> lines;
  const std::string nodePath(platform::TrimBlanks(platform::UpperCase(nodeFile)));
  // Worked out before the try block because both the failure line and the success line use it.
  const std::string where = DescribePath(services.env, services.files, nodePath);
  config::NodeConfig node;
  try {
    platform::TextReader reader = services.files.OpenText(nodePath);
    node = config::ReadNodeConfig(reader, services.env);
    // The extra lines are read from the same reader, so they must follow ReadNodeConfig, which
    // leaves it just past the lines it took.
    if (dropfiles::RecogniseDropFile(node.dropFilePath) == dropfiles::DropFileType::GtUserBbs) {
      config::ReadGtUserLines(reader, node);
    }
  } catch (const platform::DosError& error) {
    std::string reason = ErrorText(error);
    // Running out of lines gets a reason that says what the file must hold, in place of the bare
    // error text.
    if (error.Number() == platform::dos_error::kInputPastEnd) {
      reason =
          "fewer than the 4 lines it needs (drop-file path, BBS name, sysop's first and "
          "last name)";
    }
    lines.push_back({Verdict::kFail, "node file " + where + ": " + reason});
    return lines;
  }
  lines.push_back({Verdict::kOk, "node file " + where + ": BBS \"" + node.bbsName + "\", sysop " +
                                     node.sysopName});

  std::string dropPath = node.dropFilePath;
  std::string from = "line 1 of the node file";
  if (dropFile) {
    // Upper-casing comes before the tokens are replaced, so the values put in from the environment
    // are not upper-cased here.
    dropPath = config::ReplaceEnvironmentTokens(
        std::string(platform::TrimBlanks(platform::UpperCase(*dropFile))), services.env);
    from = "given on the command line";
  }
  dropfiles::CallerRecord caller;
  // The trial starts from the port and node number of the node file, even when the drop file's
  // path came from the command line.
  caller.comPortText = node.comPortText;
  caller.comPort = node.comPort;
  caller.nodeNumber = node.nodeNumber;
  const DropFileTrial trial =
      TryDropFile(services.env, services.files, services.clock, dropPath, caller);
  const std::string described = DescribePath(services.env, services.files, dropPath);
  if (trial.type == dropfiles::DropFileType::None) {
    lines.push_back(
        {Verdict::kFail, "drop file " + described + " (" + from + "): " + trial.problem});
    return lines;
  }
  // The trial has already run by now, but its problem is held back until the file is known to
  // exist, so a missing file is reported as "not found".
  const bool there = services.files.Exists(dropPath);
  lines.push_back({there ? Verdict::kOk : Verdict::kFail,
                   "drop file " + described + " (" + from + ")" + (there ? "" : ": not found")});
  if (!there) return lines;
  if (!trial.problem.empty()) {
    lines.push_back({Verdict::kFail, trial.format + ": " + trial.problem});
    return lines;
  }
  const dropfiles::CallerRecord& loaded = trial.caller;
  const std::string who = "the caller is \"" + loaded.userName + "\" on node " +
                          std::to_string(loaded.nodeNumber) + " with " +
                          std::to_string(loaded.minutesAllowed) + " minutes";
  if (trial.notes.empty()) {
    lines.push_back({Verdict::kOk, trial.format + " reads cleanly: " + who});
  } else {
    // Defects that still let the file load give a note, which leaves the exit code at 0.
    lines.push_back({Verdict::kNote, trial.format + " loads with defects: " +
                                         Joined(trial.notes, "; ") + "; " + who});
  }
  return lines;
}

CheckLine CheckWritable(const CheckServices& services, std::span<const std::string_view> names) {
  // Stays "." when the directory cannot be resolved; the name is only for the message, so the
  // check goes on.
  std::string here = ".";
  try {
    here = services.files.Resolve(".");
  } catch (const platform::DosError&) {
  }
  std::vector<std::string> problems;
  std::vector<std::string> all;
  // Every name is tried even after one fails, so a single line reports all the problems together.
  for (const std::string_view name : names) {
    all.emplace_back(name);
    const int problem = services.files.WriteProblem(name);
    if (problem != 0) {
      problems.push_back(std::string(name) + ": error " + std::to_string(problem) + " (" +
                         std::string(ErrorMessageText(problem)) + ")");
    }
  }
  if (problems.empty()) {
    return {Verdict::kOk,
            "the door's directory " + here + ": " + Joined(all, ", ") + " can be written"};
  }
  return {Verdict::kFail, "the door's directory " + here + ": " + Joined(problems, "; ")};
}

// Each label is padded to six characters so the texts line up in a column. A verdict outside the
// enum prints as FAIL.
std::string FormatCheckLine(const CheckLine& line) {
  switch (line.verdict) {
    case Verdict::kOk:
      return "ok    " + line.text;
    case Verdict::kNote:
      return "note  " + line.text;
    case Verdict::kFail:
    default:
      return "FAIL  " + line.text;
  }
}

// An empty list gives 0.
int CheckExitCode(std::span<const CheckLine> lines) {
  for (const CheckLine& line : lines) {
    if (line.verdict == Verdict::kFail) return 1;
  }
  return 0;
}

}  // namespace doorkit
