// Taking a DOS or Unix file name apart into drive, root and components.
#include "platform/files/dos_path.h"

#include <limits.h>

#include "platform/system/dos_text.h"
#include "platform/system/errors.h"

namespace platform {
namespace {

[[noreturn]] void Fail(int number, std::string_view what, std::string_view path) {
  std::string message(what);
  message += ": ";
  message += path;
  throw DosError(number, message);
}

}  // namespace

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool StartsWithDrive(std::string_view path) {
  // The length test comes first so that reading `path[1]` stays in range; UpperChar lets "d:"
  // pass, while "1:" does not.
  return path.size() >= 2 && path[1] == ':' && UpperChar(path[0]) >= 'A' &&
         UpperChar(path[0]) <= 'Z';
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

DosPath ParseDosPath(std::string_view path) {
  if (path.empty()) Fail(dos_error::kBadFileName, "empty file name", path);
  if (path.find('\0') != std::string_view::npos) {
    Fail(dos_error::kBadFileName, "NUL byte in file name", path);
  }
  DosPath parsed;
  std::string_view rest = path;
  if (StartsWithDrive(rest)) {
    parsed.drive = UpperChar(rest[0]);
    rest.remove_prefix(2);
  }
  // Judged after the drive is gone, so "d:door.sys" has a drive but is not rooted, and "C:" leaves
  // nothing, so both flags stay false. A lone separator sets both.
  parsed.rooted = !rest.empty() && IsSeparator(rest.front());
  parsed.endsWithSeparator = !rest.empty() && IsSeparator(rest.back());
  std::size_t start = 0;
  // `start` may equal the size, where substr still gives an empty view. For "BBS\" the first pass
  // takes "BBS" and sets `start` to 4; the second finds an empty name, drops it and sets 5, ending
  // the loop.
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = rest.substr(start, end - start);
    if (name.size() > NAME_MAX) Fail(dos_error::kBadFileName, "name too long", path);
    if (!name.empty()) parsed.names.push_back(name);
    start = end + 1;
  }
  return parsed;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string full = dir;
  // An empty `dir` counts as the root, so a caller building a relative name must not pass one.
  if (full.empty() || full.back() != '/') full += '/';
  full += name;
  return full;
}

}  // namespace platform
