// Feeds arbitrary bytes to the drop-file name recognition as a configured path. A path that is
// recognised must still be recognised the same with any folder put in front of it, and the
// USERINFO.DAT companion path must keep everything before the last 12 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/drop_file_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const dropfiles::DropFileType type = dropfiles::RecogniseDropFile(path);
  if (type != dropfiles::DropFileType::None &&
      dropfiles::RecogniseDropFile("C:\\BBS\\NODE1\\" + path) != type) {
    __builtin_trap();
  }
  const std::string companion = dropfiles::UserInfoCompanionPath(path);
  const std::size_t kept = path.size() > 12 ? path.size() - 12 : 0;
  if (companion.compare(0, kept, path, 0, kept) != 0) __builtin_trap();
  return 0;
}
