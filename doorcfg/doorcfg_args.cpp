// The options of doorcfg's script form, one per field, as a table.
#include "doorcfg/doorcfg_args.h"

#include <algorithm>
#include <optional>

#include "platform/system/dos_text.h"

namespace config {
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
    "Options may also be written --node=N. Exit code 0 when the file was written, 1 if not.\n";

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

// The value as the field would hold it after typing, or what is wrong with it.
std::optional<std::string> CheckValue(int field, std::string_view option, std::string_view value,
                                      std::string& error) {
  const FieldLayout& layout = kFields[static_cast<std::size_t>(field)];
  std::string text = TrimForFile(value);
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

}  // namespace config
