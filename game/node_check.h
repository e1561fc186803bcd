// `hangdoor --check noscN.cfg`: whether a call on this node would start and play, found
// before the first caller without touching a file. The door kit's checks (the node file, the
// drop file, the door's directory) and the game's own: Categor.eis and the word files it names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/node_check.h"

namespace game {

struct NodeCheck {
  std::vector<std::string> lines;  // one a check, without line ends
  int exitCode = 0;                // 0 when a call would start, else 1
};

// `dropFile`, when given, stands for the drop-file path of the node file's line 1.
NodeCheck CheckNode(const doorkit::CheckServices& services, std::string_view nodeFile,
                    const std::optional<std::string>& dropFile = std::nullopt);

// Categor.eis and every word file of a listed category, read as the game reads them.
doorkit::CheckLine CheckCategories(const doorkit::CheckServices& services);

}  // namespace game
