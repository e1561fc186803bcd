// The game's part of a node's check, and the whole check in the order a call meets it.
#include "game/node_check.h"

#include <algorithm>
#include <array>

#include "doorkit/end_call.h"
#include "game/categories.h"
#include "game/player_file.h"
#include "game/top_ten.h"
#include "platform/system/errors.h"

namespace game {

namespace {

using Verdict = doorkit::CheckLine::Verdict;

// The program id the top-ten files are named after.
constexpr std::string_view kProgramId = "NOSC";

}  // namespace

// Problems of single categories are gathered, not returned at the first, so one run names every
// listed category that needs attention. A missing or empty category file returns at once, as there
// is nothing to go through.
doorkit::CheckLine CheckCategories(const doorkit::CheckServices& services) {
  const platform::FileSystem& files = services.files;
  const std::string name(kCategoryFileName);
  try {
    if (!files.Exists(name)) {
      return {Verdict::kFail, name +
                                  " not found in the door's directory: the game would list no "
                                  "category"};
    }
    const std::string bytes = files.ReadAll(name, kCategoryFileCap);
    // The division drops a trailing piece shorter than a record, so a file shorter than one record
    // counts 0 and fails below.
    const int count = static_cast<int>(bytes.size() / kCategoryRecordLength);
    // Records past kMaxListedCategories are not checked, so a bad word file named there does not
    // fail the node.
    const int listed = std::min(count, kMaxListedCategories);
    if (listed == 0) return {Verdict::kFail, name + " holds no category"};
    std::vector<std::string> problems;
    for (int n = 1; n <= listed; ++n) {
      // n counts from 1 for the messages, so record n starts at (n - 1) * kCategoryRecordLength:
      // the third at twice the length. As listed never exceeds count, the slice is always a whole
      // record.
      const CategoryRecord category = ParseCategoryRecord(std::string_view(bytes).substr(
          static_cast<std::size_t>((n - 1) * kCategoryRecordLength), kCategoryRecordLength));
      const std::string which = "category " + std::to_string(n) + " (" + category.title + ")";
      // The base is tested before it becomes part of a file name; the continue keeps it to one
      // problem a category.
      if (!IsWordFileBase(category.wordFile)) {
        problems.push_back(which + ": \"" + category.wordFile + "\" cannot be a word file's name");
        continue;
      }
      const std::string wordFile = category.wordFile + ".dat";
      if (!files.Exists(wordFile)) {
        problems.push_back(which + ": " + wordFile + " not found");
        continue;
      }
      if (!WordAtOrAfter(files.ReadAll(wordFile, kWordFileCap), 1)) {
        problems.push_back(which + ": " + wordFile + " holds no word to play");
      }
    }
    std::string text = name + ": " + std::to_string(listed) + " categories";
    if (problems.empty()) return {Verdict::kOk, text + ", each with words to play"};
    for (const std::string& problem : problems) text += "; " + problem;
    return {Verdict::kFail, text};
  } catch (const platform::DosError& error) {
    // A DosError thrown while reading a word file ends here too. Turned into a failed line, it
    // lets CheckNode go on to its remaining checks.
    return {Verdict::kFail, name + ": error " + std::to_string(error.Number()) + " (" +
                                std::string(doorkit::ErrorMessageText(error.Number())) +
                                "): " + error.what()};
  }
}

NodeCheck CheckNode(const doorkit::CheckServices& services, std::string_view nodeFile,
                    const std::optional<std::string>& dropFile) {
  std::vector<doorkit::CheckLine> lines = doorkit::CheckNodeFile(services, nodeFile, dropFile);
  lines.push_back(CheckCategories(services));
  // Kept in a named string because `written` holds only views: a temporary would be gone before
  // CheckWritable reads it.
  const std::string topTen = TopTenDataFileName(kProgramId);
  const std::array<std::string_view, 3> written = {kPlayerFileName, topTen, doorkit::kErrorLogName};
  lines.push_back(doorkit::CheckWritable(services, written));
  NodeCheck check;
  for (const doorkit::CheckLine& line : lines)
    check.lines.push_back(doorkit::FormatCheckLine(line));
  // Taken from the verdicts, not the formatted text, and before the closing sentence, which
  // depends on it.
  check.exitCode = doorkit::CheckExitCode(lines);
  check.lines.push_back(check.exitCode == 0 ? "a call on this node would start"
                                            : "a call on this node would not start");
  return check;
}

}  // namespace game
