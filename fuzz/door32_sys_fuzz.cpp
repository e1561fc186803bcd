// DOOR32.SYS reading on arbitrary bytes. What is read does not depend on the notes taken for the
// log, lines after the eleventh change nothing, the comm type settles the port (a telnet
// socket is port 1, a COM port outside 1 to 15 and any other type a local logon), and the file
// a BBS writes from the values read gives the same record again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/text_drop_files.h"
#include "platform/files/file_system.h"

namespace {

const platform::LocalTime kNow{1993, 12, 21, 14, 30, 0};

dropfiles::CallerRecord Read(const std::vector<std::string>& lines, dropfiles::ReadNotes* notes) {
  dropfiles::CallerRecord record;
  record.dropFilePath = "DOOR32.SYS";
  dropfiles::ReadDoor32Sys(lines, kNow, record, notes);
  return record;
}

// The eleven lines as a BBS writes them for these values.
std::string Door32Of(const dropfiles::CallerRecord& r) {
  std::string out;
  for (const std::string& line :
       {std::to_string(r.commType), std::to_string(r.commHandle), r.baudText, r.bbsSoftware,
        std::to_string(r.recordNumber), r.userName, r.aliasName, std::to_string(r.securityLevel),
        std::to_string(r.minutesAllowed), r.graphicsMode, std::to_string(r.nodeNumber)}) {
    out += line + "\r\n";
  }
  return out;
}

bool Trimmed(const std::string& text) {
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = platform::SplitTextLines(bytes);
  dropfiles::ReadNotes notes;
  const dropfiles::CallerRecord record = Read(lines, &notes);
  if (!(Read(lines, nullptr) == record)) std::abort();
  if (lines.size() >= dropfiles::kDoor32SysLines) {
    lines.push_back("2");
    lines.push_back("EXTRA");
    if (!(Read(lines, nullptr) == record)) std::abort();
  }

  if (record.dropFileType != dropfiles::DropFileType::Door32Sys) std::abort();
  switch (static_cast<dropfiles::CommType>(record.commType)) {
    case dropfiles::CommType::Telnet:
      if (record.comPort != 1 || !record.comPortText.empty()) std::abort();
      break;
    case dropfiles::CommType::Serial:
      if (record.comPort == 0) {
        if (record.baudRate != "LOCAL") std::abort();
      } else if (record.comPort != record.commHandle || record.comPort > 15 ||
                 record.comPortText != "COM" + std::to_string(record.comPort)) {
        std::abort();
      }
      break;
    default:
      if (record.comPort != 0 || record.baudRate != "LOCAL") std::abort();
  }
  if (record.ansiFlag != record.colourFlag || (record.ansiFlag != 0 && record.ansiFlag != -1)) {
    std::abort();
  }
  for (const std::string* text : {&record.baudText, &record.bbsSoftware, &record.userName,
                                  &record.aliasName, &record.graphicsMode}) {
    if (!Trimmed(*text)) std::abort();
  }

  const std::string written = Door32Of(record);
  // A Ctrl-Z ends a text file wherever it stands, so a line holding one cannot come back.
  if (written.find('\x1A') != std::string::npos) return 0;
  if (!(Read(platform::SplitTextLines(written), nullptr) == record)) std::abort();
  return 0;
}
