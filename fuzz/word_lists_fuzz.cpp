// The sysop tool's text lists and records on arbitrary bytes. Whatever a list holds, every
// word the tool accepts must come back from its 15-byte record unchanged and be one the
// door's own reader plays as written; the files read back must keep every whole record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/categories.h"
#include "game/word_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const game::ParsedWordList parsed = game::ParseWordList("fuzz.txt", bytes);
  const std::string wordFile = game::EncodeWordFile(parsed.list.words);
  if (wordFile.size() != parsed.list.words.size() * game::kWordFieldLength) __builtin_trap();
  if (game::DecodeWordFile(wordFile).records != parsed.list.words) __builtin_trap();
  for (std::size_t i = 0; i < parsed.list.words.size(); ++i) {
    const std::string& word = parsed.list.words[i];
    if (game::WordProblem(word)) __builtin_trap();
    const std::string played =
        game::WordFromRecord(wordFile.substr(i * game::kWordFieldLength, game::kWordFieldLength));
    if (!game::IsPlayableWord(played) || played.size() != word.size()) __builtin_trap();
  }
  if (parsed.problems.empty()) {
    const std::string categoryFile =
        game::EncodeCategoryFile({{parsed.list.title, parsed.list.base}});
    const game::CategoryRecord record = game::ParseCategoryRecord(categoryFile);
    if (!game::IsWordFileBase(record.wordFile) || record.title.empty()) __builtin_trap();
  }

  const auto categories = game::DecodeCategoryFile(bytes);
  const auto words = game::DecodeWordFile(bytes);
  if (categories.records.size() * game::kCategoryFieldsLength + categories.trailingBytes !=
          bytes.size() ||
      words.records.size() * game::kWordFieldLength + words.trailingBytes != bytes.size()) {
    __builtin_trap();
  }
  return 0;
}
