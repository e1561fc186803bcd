// What the tests put where the door expects one of its files, to see it refused: a FIFO (a
// blocking open would wait for a writer for ever), a link to /dev/zero (a read would never
// end) or a regular file longer than its format's cap.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace platform::testing {

enum class Unreadable { Fifo, DevZero, TooBig };

// Puts `kind` at `path`, where nothing may stand yet; `tooBig` is the content of a TooBig
// file. False when it could not be made.
inline bool PutUnreadable(const std::filesystem::path& path, Unreadable kind,
                          std::string_view tooBig) {
  switch (kind) {
    case Unreadable::Fifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case Unreadable::DevZero: {
      std::error_code error;
      std::filesystem::create_symlink("/dev/zero", path, error);
      return !error;
    }
    case Unreadable::TooBig: {
      std::ofstream file(path, std::ios::binary);
      file.write(tooBig.data(), static_cast<std::streamsize>(tooBig.size()));
      return static_cast<bool>(file.flush());
    }
  }
  return false;
}

}  // namespace platform::testing
