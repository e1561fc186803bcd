// Category and word file parsing on arbitrary bytes. The input is read as a category file of
// 23-byte records and, from the same bytes, as a word file of 15-byte records with the draw
// taken from the first byte. No title may carry a control byte to a caller's screen, no
// accepted word-file name may leave the door's directory, and a drawn word must be one a
// caller can win.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/categories.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  for (std::size_t at = 0; at + game::kCategoryRecordLength <= bytes.size();
       at += game::kCategoryRecordLength) {
    const game::CategoryRecord category =
        game::ParseCategoryRecord(bytes.substr(at, game::kCategoryRecordLength));
    if (category.title.size() > 15 || category.wordFile.size() > 8) __builtin_trap();
    for (char c : category.title) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) __builtin_trap();
    }
    if (game::IsWordFileBase(category.wordFile) &&
        category.wordFile.find_first_of("./\\: ") != std::string::npos) {
      __builtin_trap();
    }
  }

  const std::int64_t n = static_cast<std::int64_t>(bytes.size()) / game::kWordRecordLength;
  const double r = size > 0 ? data[0] / 256.0 : 0.0;
  const std::int64_t drawn = game::DrawnRecord(r, n);
  if (n > 0 && (drawn < 1 || drawn > n)) __builtin_trap();
  const std::optional<std::string> word = game::WordAtOrAfter(bytes, drawn);
  if (word && (!game::IsPlayableWord(*word) || word->size() > 15 || word->front() == ' ' ||
               word->back() == ' ')) {
    __builtin_trap();
  }
  return 0;
}
