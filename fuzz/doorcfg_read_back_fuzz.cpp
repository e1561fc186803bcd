// doorcfg reading an existing node file back into its fields, on arbitrary bytes: every field
// keeps its width and the node field is not touched; the file written from the fields reads
// back into the same fields; and when no field is blank (the form lets no blank field through),
// the door reads the BBS and sysop names of that file as the fields hold them. The last line
// has no line end, so a CR that ends it is taken for one by every reader: a last name read
// back with a CR at its end (from a file whose line 4 ended in CR CR LF) loses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "config/node_config.h"
#include "doorcfg/doorcfg_form.h"
#include "platform/files/file_system.h"
#include "platform/system/environment.h"
#include "platform/system/errors.h"

namespace {

class NoEnvironment final : public platform::Environment {
 public:
  std::optional<std::string> Get(std::string_view) const override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  config::FieldTexts start = config::BlankFields();
  start[config::kNodeField] = config::PadField(std::to_string(data[0] % 10), 3);

  const config::FieldTexts fields = config::ReadBackFields(bytes, start);
  if (fields[config::kNodeField] != start[config::kNodeField]) std::abort();
  for (int i = 0; i < config::kFieldCount; ++i) {
    if (fields[i].size() != static_cast<std::size_t>(config::kFields[i].width)) std::abort();
  }

  const std::string file = config::NodeFileBytes(fields);
  config::FieldTexts expected = fields;
  std::string last = config::TrimForFile(fields[config::kLastNameField]);
  if (!last.empty() && last.back() == '\r') {
    last = config::TrimForFile(last.substr(0, last.size() - 1));
    expected[config::kLastNameField] =
        config::PadField(last, config::kFields[config::kLastNameField].width);
  }
  if (config::ReadBackFields(file, start) != expected) std::abort();

  for (int i = config::kPathField; i <= config::kLastNameField; ++i) {
    if (config::FieldIsBlank(fields[i])) return 0;
  }
  platform::TextReader reader(file);
  const NoEnvironment env;
  config::NodeConfig node;
  try {
    node = config::ReadNodeConfig(reader, env);
  } catch (const platform::DosError&) {
    std::abort();  // four lines that are not blank are always there
  }
  if (node.bbsName != config::TrimForFile(fields[config::kBbsNameField]) ||
      node.sysopFirst != config::TrimForFile(fields[config::kFirstNameField]) ||
      node.sysopLast != last) {
    std::abort();
  }
  return 0;
}
