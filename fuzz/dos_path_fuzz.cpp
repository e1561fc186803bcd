// Feeds arbitrary bytes to the DOS path resolution, with drive C mapped to a small scratch tree
// (BBS\NODE1\DOOR.SYS, Mixed\Door.Sys). Whatever the path, the answer is a host path inside the
// drive root for a C: path, or a DosError with one of the layer's file error numbers.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/system/errors.h"

namespace {

class DriveC final : public platform::Environment {
 public:
  explicit DriveC(std::string root) : root_(std::move(root)) {}
  std::optional<std::string> Get(std::string_view name) const override {
    if (name == "HANGDOOR_DRIVE_C") return root_;
    if (name == "HANGDOOR_DRIVE_D") return root_ + "/BBS";
    return std::nullopt;
  }

 private:
  std::string root_;
};

std::filesystem::path treeRoot;

void RemoveTree() {
  std::error_code ignored;
  std::filesystem::remove_all(treeRoot, ignored);
}

std::string MakeTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "noose-path-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
  const std::filesystem::path root = std::filesystem::canonical(pattern);
  std::filesystem::create_directories(root / "bbs" / "node1");
  std::filesystem::create_directories(root / "Mixed");
  std::ofstream(root / "bbs" / "node1" / "door.sys") << "x";
  std::ofstream(root / "Mixed" / "Door.Sys") << "x";
  treeRoot = root;
  std::atexit(RemoveTree);
  return root.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = MakeTree();
  static const DriveC env(root);
  static const platform::FileSystem files(env);
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  for (bool forCreate : {false, true}) {
    try {
      const std::string host = files.Resolve(path, forCreate);
      const bool driveC = path.size() >= 2 && (path[0] | 0x20) == 'c' && path[1] == ':';
      if (driveC && host.compare(0, root.size(), root) != 0) __builtin_trap();
    } catch (const platform::DosError& error) {
      switch (error.Number()) {
        case 53:
        case 57:
        case 64:
        case 70:
        case 76:
          break;
        default:
          __builtin_trap();
      }
    }
  }
  return 0;
}
