// The options of doorcfg's script form, one per field, as a table.
#include "doorcfg/doorcfg_args.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/system/dos_text.h"
#include "platform/video/cp437_utf8.h"

namespace doorcfg {
namespace {

struct Option {
  std::string_view name;
  int field;
};

constexpr Option kOptions[] = {
    {"--node", kNodeField},       {"--drop-file", kPathField}, {"--bbs-name", kBbsNameField},
    {"--first", kFirstNameField}, {"--last", kLastNameField},
};

constexpr std::string_view kUsage =
    "usage: doorcfg\n"
    "       doorcfg --node N --drop-file PATH --bbs-name NAME --first NAME --last NAME\n"
    "       doorcfg --help | --version\n"
    "\n"
    "Without arguments doorcfg asks for each node's values on a full screen. With all five\n"
    "options it writes the node's file noscN.cfg in the current directory at once:\n"
    "  --node N          the node number, 0 to 999\n"
    "  --drop-file PATH  the drop file the BBS writes for the node, e.g. C:\\BBS\\NODE1\\DOOR.SYS\n"
    "                    (up to 60 characters, stored in upper case)\n"
    "  --bbs-name NAME   the BBS's name (up to 60 characters)\n"
    "  --first NAME      the sysop's first name (up to 20 characters)\n"
    "  --last NAME       the sysop's last name (up to 20 characters)\n"
    "Options may also be written --node=N, and each is given once. A value is one line of\n"
    "UTF-8 text, stored in code page 437: control characters and characters code page 437\n"
    "lacks are refused. Exit code 0 when the file was written, 1 if not.\n";

std::optional<int> FieldOfOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return option.field;
  }
  return std::nullopt;
}

DoorcfgCommand Bad(std::string error) {
  DoorcfgCommand command;
  command.mode = DoorcfgCommand::Mode::kBad;
  command.error = std::move(error);
  return command;
}

std::string Hex(unsigned value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 15];
  return text;
}

// The next character of UTF-8 text at `at`, which moves past it; nothing for bytes that are no
// UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate, past U+10FFFF).
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int more = 0;
  char32_t ch = lead;
  char32_t least = 0;
  if (lead >= 0xC0 && lead < 0xE0) {
    more = 1;
    ch = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    more = 2;
    ch = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    more = 3;
    ch = lead & 0x07u;
    least = 0x10000;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  for (int i = 1; i <= more; ++i) {
    if (at + i >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = ch << 6 | (next & 0x3Fu);
  }
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(more) + 1;
  return ch;
}

// A value as given on the command line (UTF-8, as today's terminals and scripts write it) in
// code page 437, the file's character set, as the full-screen form would store it; or what
// keeps it from being one line of that: a control character (a CR LF would start a new line
// of the file, which the door then reads as the next value), bytes that are no UTF-8, or a
// character code page 437 lacks.
std::optional<std::string> Cp437Line(std::string_view option, std::string_view value,
                                     std::string& error) {
  std::string out;
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> ch = NextUtf8(value, at);
    if (!ch) {
      error = std::string(option) + " is not UTF-8 text (byte " +
              Hex(static_cast<unsigned char>(value[start]), 2) + "h)";
      return std::nullopt;
    }
    if (*ch < 0x20 || *ch == 0x7F || (*ch >= 0x80 && *ch < 0xA0)) {
      error = std::string(option) + " holds a control character (" + Hex(*ch, 2) +
              "h): a value is one line of text";
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = platform::UnicodeToCp437(*ch);
    if (!byte || *byte < 0x20 || *byte == 0x7F) {
      error = std::string(option) + " holds " + std::string(value.substr(start, at - start)) +
              " (U+" + Hex(*ch, *ch > 0xFFFF ? 6 : 4) + "), which code page 437 lacks";
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

// The value as the field would hold it after typing, or what is wrong with it.
std::optional<std::string> CheckValue(int field, std::string_view option, std::string_view value,
                                      std::string& error) {
  const FieldLayout& layout = kFields[static_cast<std::size_t>(field)];
  std::optional<std::string> line = Cp437Line(option, TrimForFile(value), error);
  if (!line) return std::nullopt;
  std::string text = std::move(*line);
  if (text.empty()) {
    error = std::string(option) + " needs a value";
    return std::nullopt;
  }
  if (text.size() > static_cast<std::size_t>(layout.width)) {
    error = std::string(option) + " is longer than " + std::to_string(layout.width) + " characters";
    return std::nullopt;
  }
  if (layout.picture == FieldPicture::kDigits &&
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    error = std::string(option) + " takes digits only";
    return std::nullopt;
  }
  if (layout.picture == FieldPicture::kUpperCase) text = platform::UpperCase(text);
  return PadField(text, layout.width);
}

}  // namespace

DoorcfgCommand ParseDoorcfgCommand(std::span<const std::string_view> args) {
  if (args.empty()) return {};
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    DoorcfgCommand help;
    help.mode = DoorcfgCommand::Mode::kHelp;
    return help;
  }
  if (args.size() == 1 && (args[0] == "--version" || args[0] == "-V")) {
    DoorcfgCommand version;
    version.mode = DoorcfgCommand::Mode::kVersion;
    return version;
  }
  std::array<std::optional<std::string>, kFieldCount> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> value;
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const std::optional<int> field = FieldOfOption(name);
    if (!field) return Bad("unknown argument " + std::string(args[i]));
    if (!value) {
      if (i + 1 == args.size()) return Bad(std::string(name) + " needs a value");
      value = args[++i];
    }
    if (given[static_cast<std::size_t>(*field)]) return Bad(std::string(name) + " is given twice");
    std::string error;
    std::optional<std::string> text = CheckValue(*field, name, *value, error);
    if (!text) return Bad(error);
    given[static_cast<std::size_t>(*field)] = std::move(text);
  }
  DoorcfgCommand command;
  command.mode = DoorcfgCommand::Mode::kWrite;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i]) return Bad(std::string(kOptions[i].name) + " is missing");
    command.fields[i] = std::move(*given[i]);
  }
  return command;
}

std::string_view DoorcfgUsage() {
  return kUsage;
}

}  // namespace doorcfg
