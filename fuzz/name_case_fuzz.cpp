// Feeds arbitrary bytes to the proper-casing of callers' names. The length never changes, only
// ASCII letters may change and only in case, and proper-casing twice gives what once gave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dropfiles/name_case.h"

namespace {
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string name = original;
  dropfiles::NameCase(name);
  if (name.size() != original.size()) __builtin_trap();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Upper(name[i]) != Upper(original[i])) __builtin_trap();
  }
  std::string twice = name;
  dropfiles::NameCase(twice);
  if (twice != name) __builtin_trap();
  std::string words = original;
  dropfiles::ProperCaseWords(words);
  if (words.size() != original.size()) __builtin_trap();
  return 0;
}
