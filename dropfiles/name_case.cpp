// Proper-casing of names, letter by letter over the bytes, and the roman-numeral suffix rule.
#include "dropfiles/name_case.h"

#include <array>
#include <string_view>

#include "platform/system/fixed_text.h"

namespace dropfiles {
namespace {

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
char ToUpper(char c) {
  return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
char ToLower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// The suffixes as ProperCaseWords leaves them.
constexpr std::array<platform::FixedText<4>, 3> kRomanSuffixes = {{{" Ii"}, {" Iii"}, {" Iv"}}};

bool EndsWithRomanSuffix(std::string_view name) {
  for (std::string_view suffix : kRomanSuffixes) {
    if (name.ends_with(suffix)) return true;
  }
  return false;
}

}  // namespace

void ProperCaseWords(std::string& text) {
  bool inWord = false;
  for (char& c : text) {
    if (!IsUpper(c) && !IsLower(c)) {
      inWord = false;
    } else if (inWord) {
      c = ToLower(c);
    } else {
      c = ToUpper(c);
      inWord = true;
    }
  }
}

void NameCase(std::string& name) {
  ProperCaseWords(name);
  if (!EndsWithRomanSuffix(name)) return;
  // "Smith Iii" alone may be a surname; only a name of three words or more has a suffix.
  const std::size_t firstBlank = name.find(' ');
  if (name.find(' ', firstBlank + 1) == std::string::npos) return;
  // The suffix guarantees a blank to the left of the last word.
  for (std::size_t i = name.size(); i-- > 0;) {
    name[i] = ToUpper(name[i]);
    if (i > 0 && name[i - 1] == ' ') break;
  }
}

}  // namespace dropfiles
