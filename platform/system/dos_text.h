// Text as DOS and BASIC programs handle it: upper and lower case for the ASCII letters only
// (code page 437's accented letters are left alone, as UCASE$ leaves them), and blanks
// removed from the ends of a field.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

inline std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

// Blanks (spaces, not tabs) removed from both ends.
constexpr std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Blanks removed from both ends and letters upper-cased, as the door reads fixed-length
// record fields.
inline std::string TrimUpper(std::string_view text) {
  return UpperCase(TrimBlanks(text));
}

}  // namespace platform
