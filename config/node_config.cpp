// Reading and writing the node configuration file's lines. The drop-file path is upper-cased
// before the tokens are looked for, so %pcbdir% works as well as %PCBDIR%; only the first
// occurrence of each token is replaced, the way the door has always done it.
#include "config/node_config.h"

#include <algorithm>

#include "platform/system/dos_text.h"
#include "platform/system/fixed_text.h"
#include "platform/system/text_number.h"

namespace config {
namespace {

constexpr std::array<platform::FixedText<8>, 4> kTokens = {
    {{"PCBDRIVE"}, {"PCBDIR"}, {"PCBNODE"}, {"WCNODEID"}}};

// A GTUSER.BBS number line: below 1 (or no line) gives 1.
std::int16_t AtLeastOne(std::string_view line) {
  return std::max<std::int16_t>(platform::ToInt16(line), 1);
}

}  // namespace

std::string ReplaceEnvironmentTokens(std::string path, const platform::Environment& env) {
  for (std::string_view name : kTokens) {
    const std::string token = "%" + std::string(name) + "%";
    const std::size_t at = path.find(token);
    if (at != std::string::npos) path.replace(at, token.size(), env.GetOr(name));
  }
  return path;
}

NodeConfig ReadNodeConfig(platform::TextReader& reader, const platform::Environment& env) {
  NodeConfig config;
  config.dropFilePath =
      ReplaceEnvironmentTokens(platform::UpperCase(platform::TrimBlanks(reader.ReadLine())), env);
  config.bbsName = std::string(platform::TrimBlanks(reader.ReadLine()));
  config.sysopFirst = std::string(platform::TrimBlanks(reader.ReadLine()));
  config.sysopLast = std::string(platform::TrimBlanks(reader.ReadLine()));
  config.sysopName = config.sysopFirst + " " + config.sysopLast;
  return config;
}

void ReadGtUserLines(platform::TextReader& reader, NodeConfig& config) {
  config.comPort = 1;
  config.nodeNumber = 1;
  if (reader.AtEnd()) return;
  config.comPortText = reader.ReadLine();
  config.comPort = AtLeastOne(config.comPortText);
  if (reader.AtEnd()) return;
  config.nodeNumber = AtLeastOne(reader.ReadLine());
}

std::string FormatNodeConfig(const std::array<std::string, 4>& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    bytes += lines[i];
  }
  return bytes;
}

std::array<std::string, 4> NodeConfigLines(std::string_view bytes) {
  std::array<std::string, 4> lines;
  const std::vector<std::string> split = platform::SplitTextLines(bytes);
  std::copy_n(split.begin(), std::min(split.size(), lines.size()), lines.begin());
  return lines;
}

std::string NodeConfigFileName(int node) {
  return "nosc" + std::to_string(node) + ".cfg";
}

}  // namespace config
