// The node configuration file: the small text file, one per BBS node, that tells the door where
// the node's drop file is, what the BBS is called and who the sysop is. Lines 1 to 4 are always
// there (doorcfg writes them); a sysop whose BBS writes GTUSER.BBS adds a COM port line and a
// node line by hand. The door keeps the file open while it loads the drop file, so reading is
// split: the four lines first, the GTUSER.BBS lines only when that format is configured.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/system/environment.h"

namespace config {

struct NodeConfig {
  // Line 1 trimmed, upper case, with %PCBDRIVE% %PCBDIR% %PCBNODE% %WCNODEID% replaced.
  std::string dropFilePath;
  std::string bbsName;     // line 2
  std::string sysopFirst;  // line 3
  std::string sysopLast;   // line 4
  std::string sysopName;   // first + " " + last
  // The GTUSER.BBS lines (5 and 6); 1 and 1 until ReadGtUserLines finds better.
  std::string comPortText;  // line 5 as read, empty when missing
  std::int16_t comPort = 1;
  std::int16_t nodeNumber = 1;
};

// Reads lines 1 to 4. A file with fewer lines throws platform::DosError 62 (input past end)
// from the reader, which the door hands to its error trap.
NodeConfig ReadNodeConfig(platform::TextReader& reader, const platform::Environment& env);

// Reads the optional lines 5 (COM port) and 6 (node) after ReadNodeConfig, for GTUSER.BBS,
// which carries neither. A missing line or a value below 1 gives 1.
void ReadGtUserLines(platform::TextReader& reader, NodeConfig& config);

// Replaces the first occurrence of each token, in the order %PCBDRIVE%, %PCBDIR%, %PCBNODE%,
// %WCNODEID%, by the environment variable of that name (unset: empty).
std::string ReplaceEnvironmentTokens(std::string path, const platform::Environment& env);

// The file as doorcfg writes it: lines 1 to 4 (drop-file path, BBS name, sysop first and last
// name, already trimmed) with CR LF between them and none after the last.
std::string FormatNodeConfig(const std::array<std::string, 4>& lines);

// Lines 1 to 4 of an existing file as doorcfg reads them back to edit; a missing line is empty.
std::array<std::string, 4> NodeConfigLines(std::string_view bytes);

// "nosc" + node + ".cfg": node 1 gives nosc1.cfg, node 12 nosc12.cfg.
std::string NodeConfigFileName(int node);

}  // namespace config
