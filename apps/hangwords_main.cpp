// hangwords: the sysop's tool for the door's categories. "build" turns a directory of plain
// text word lists into "Categor.eis" and one <BASE>.dat word file per list; "list" prints
// the category file and its word files back in the same text form. Every list is checked
// before anything is written, so a bad word leaves the old files as they were.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/word_records.h"

#include "platform/system/dos_text.h"

namespace fs = std::filesystem;

namespace {

// main matches the argument count and first word exactly, hands the paths to Build or List and
// returns their exit code: 0 for success, 1 for a reported problem, with 2 kept for a command line
// of no known form. Build runs in passes: collect and sort the paths, parse every list into memory
// while gathering problems, and only then write. List decodes the category records, looks up each
// one's word file through FindFile and carries on past problems. Record layouts and the rules for
// titles, base names and words come from game/word_records.h, so both commands judge by the same
// rules.
constexpr const char* kUsage =
    "usage: hangwords build <dir-of-txt-lists> <outdir>\n"
    "       hangwords list <dir>\n"
    "       hangwords --help | --version\n"
    "\n"
    "build  reads every *.txt file of the directory, in file-name order, as one category\n"
    "       and writes Categor.eis and <BASE>.dat into <outdir>. A list holds one word a\n"
    "       line (1 to 15 letters, digits, \"-\" and inner blanks; blank lines skipped). Its\n"
    "       first line may be \"# Title\" (at most 15 characters), otherwise the file name\n"
    "       without .txt is the title; later lines beginning with \"#\" are comments. The file\n"
    "       name without .txt, in capitals, is the word file's base name (1 to 8 letters,\n"
    "       digits, \"-\" or \"_\"): animals.txt becomes ANIMALS.dat. Nothing is written when\n"
    "       any list has a problem.\n"
    "list   prints each category of <dir>/Categor.eis as a text list: \"# Title\", a comment\n"
    "       naming its word file, then its words.\n";

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one test covers them too.
  // The flush must come first, because buffered bytes may fail only when they are handed to the
  // system.
  return static_cast<bool>(out.flush());
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string LeadingBlanksRemoved(const std::string& text) {
  // For empty or all-blank text the search gives npos; min brings that down to the size, and
  // substr then returns an empty string instead of throwing. "  CAT" is cut at 2 and gives "CAT";
  // three blanks are cut at 3 and give "".
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

// The file of `dir` named `name`, matched as DOS does: the exact name, else the first
// case-insensitive match in byte order.
std::optional<fs::path> FindFile(const fs::path& dir, const std::string& name) {
  std::error_code error;
  if (fs::is_regular_file(dir / name, error)) return dir / name;
  std::vector<std::string> matches;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string entryName = entry.path().filename().string();
    if (entry.is_regular_file(error) && Lower(entryName) == Lower(name)) {
      matches.push_back(entryName);
    }
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is unspecified, so taking the smallest name keeps the choice repeatable: of
  // "animals.dat" and "Animals.dat" the second wins, capitals sorting first.
  return dir / *std::min_element(matches.begin(), matches.end());
}

int Build(const fs::path& sourceDir, const fs::path& outDir) {
  std::error_code error;
  std::vector<fs::path> sources;
  for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir, error)) {
    if (entry.is_regular_file(error) && Lower(entry.path().extension().string()) == ".txt") {
      sources.push_back(entry.path());
    }
  }
  if (error) {
    std::cerr << "hangwords: cannot read " << sourceDir << ": " << error.message() << "\n";
    return 1;
  }
  // This order becomes the category order: lists, categories and the records of Categor.eis all
  // follow it, and List numbers categories by position.
  std::sort(sources.begin(), sources.end());

  std::vector<game::WordList> lists;
  std::vector<std::string> problems;
  for (const fs::path& source : sources) {
    const std::optional<std::string> text = ReadFile(source);
    if (!text) {
      problems.push_back(source.filename().string() + ": cannot be read");
      // Going on lets one run report the problems of all lists, not just the first.
      continue;
    }
    game::ParsedWordList parsed = game::ParseWordList(source.filename().string(), *text);
    problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
    // A list with problems is kept as well, so the check across the whole set sees every list that
    // could be read.
    lists.push_back(std::move(parsed.list));
  }
  for (const std::string& problem : game::CategorySetProblems(lists)) problems.push_back(problem);
  if (!problems.empty()) {
    for (const std::string& problem : problems) std::cerr << "hangwords: " << problem << "\n";
    std::cerr << "hangwords: nothing written\n";
    return 1;
  }

  // A failure here is not reported by itself; it shows when the first WriteFile below cannot
  // create its file.
  fs::create_directories(outDir, error);
  std::vector<game::StoredCategory> categories;
  for (const game::WordList& list : lists) {
    const std::string name = list.base + ".dat";
    if (!WriteFile(outDir / name, game::EncodeWordFile(list.words))) {
      std::cerr << "hangwords: cannot write " << (outDir / name) << "\n";
      return 1;
    }
    categories.push_back({list.title, list.base});
    std::cout << name << ": " << list.words.size() << " words, \"" << list.title << "\"\n";
  }
  // The category file goes last: a word file that fails returns earlier, so Categor.eis is not
  // replaced by one naming files that were never written.
  if (!WriteFile(outDir / "Categor.eis", game::EncodeCategoryFile(categories))) {
    std::cerr << "hangwords: cannot write " << (outDir / "Categor.eis") << "\n";
    return 1;
  }
  std::cout << "Categor.eis: " << categories.size() << " categories in " << outDir.string() << "\n";
  return 0;
}

int List(const fs::path& dir) {
  const std::optional<fs::path> categoryPath = FindFile(dir, "Categor.eis");
  const std::optional<std::string> categoryBytes =
      categoryPath ? ReadFile(*categoryPath) : std::nullopt;
  if (!categoryBytes) {
    std::cerr << "hangwords: no Categor.eis in " << dir.string() << "\n";
    return 1;
  }
  bool clean = true;
  // Reports and remembers, but does not stop the listing; the exit code becomes 1 at the end.
  auto problem = [&clean](const std::string& text) {
    std::cerr << "hangwords: " << text << "\n";
    clean = false;
  };

  const game::Decoded<game::StoredCategory> categories = game::DecodeCategoryFile(*categoryBytes);
  if (categories.trailingBytes != 0) {
    problem("Categor.eis: " + std::to_string(categories.trailingBytes) +
            " bytes after the last whole record");
  }
  for (std::size_t i = 0; i < categories.records.size(); ++i) {
    const game::StoredCategory& category = categories.records[i];
    // The door opens the base name trimmed and in capitals.
    const std::string base = platform::UpperCase(LeadingBlanksRemoved(category.base));
    const std::string name = base + ".dat";
    const std::string where = "category " + std::to_string(i + 1) + ": ";
    if (auto why = game::TitleProblem(category.title)) problem(where + *why);
    if (auto why = game::BaseProblem(base)) problem(where + *why);

    const std::optional<fs::path> wordPath = FindFile(dir, name);
    const std::optional<std::string> wordBytes = wordPath ? ReadFile(*wordPath) : std::nullopt;
    // Stays empty when the word file is missing, so the category is still printed, with a count of
    // 0 words.
    game::Decoded<std::string> words;
    if (!wordBytes) {
      problem(where + name + " is missing");
    } else {
      words = game::DecodeWordFile(*wordBytes);
      if (words.trailingBytes != 0) {
        problem(name + ": " + std::to_string(words.trailingBytes) +
                " bytes after the last whole record");
      }
      for (std::size_t w = 0; w < words.records.size(); ++w) {
        const std::string& word = words.records[w];
        // Leading blanks are dropped for the check only; the record itself goes to the listing as
        // decoded.
        if (auto why = game::WordProblem(LeadingBlanksRemoved(word))) {
          problem(name + " record " + std::to_string(w + 1) + ": " + *why);
        }
      }
    }

    std::ostringstream comment;
    comment << "# " << (i + 1) << ": " << name << ", " << words.records.size() << " words\n";
    std::string text = game::WordListText(category.title, words.records);
    // The comment must follow the title line, since build takes a title only from the first line.
    // With "# Animals\nCAT\n" the newline is at 9, so the comment goes in at 10.
    text.insert(text.find('\n') + 1, comment.str());
    if (i > 0) std::cout << "\n";
    std::cout << text;
  }
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
    // The version is joined to its neighbours at compile time, so NOOSE_VERSION must be a string
    // literal.
    std::cout << "hangwords (Noosecraft) " NOOSE_VERSION "\n";
    return 0;
  }
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  std::cerr << kUsage;
  return 2;
}
