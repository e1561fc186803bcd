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
  doorcfg::FieldTexts start = doorcfg::BlankFields();
  start[doorcfg::kNodeField] = doorcfg::PadField(std::to_string(data[0] % 10), 3);

  const doorcfg::FieldTexts fields = doorcfg::ReadBackFields(bytes, start);
  if (fields[doorcfg::kNodeField] != start[doorcfg::kNodeField]) std::abort();
  for (int i = 0; i < doorcfg::kFieldCount; ++i) {
    if (fields[i].size() != static_cast<std::size_t>(doorcfg::kFields[i].width)) std::abort();
  }

  const std::string file = doorcfg::NodeFileBytes(fields);
  doorcfg::FieldTexts expected = fields;
  std::string last = doorcfg::TrimForFile(fields[doorcfg::kLastNameField]);
  if (!last.empty() && last.back() == '\r') {
    last = doorcfg::TrimForFile(last.substr(0, last.size() - 1));
    expected[doorcfg::kLastNameField] =
        doorcfg::PadField(last, doorcfg::kFields[doorcfg::kLastNameField].width);
  }
  if (doorcfg::ReadBackFields(file, start) != expected) std::abort();

  for (int i = doorcfg::kPathField; i <= doorcfg::kLastNameField; ++i) {
    if (doorcfg::FieldIsBlank(fields[i])) return 0;
  }
  platform::TextReader reader(file);
  const NoEnvironment env;
  config::NodeConfig node;
  try {
    node = config::ReadNodeConfig(reader, env);
  } catch (const platform::DosError&) {
    std::abort();  // four lines that are not blank are always there
  }
  if (node.bbsName != doorcfg::TrimForFile(fields[doorcfg::kBbsNameField]) ||
      node.sysopFirst != doorcfg::TrimForFile(fields[doorcfg::kFirstNameField]) ||
      node.sysopLast != last) {
    std::abort();
  }
  return 0;
}
