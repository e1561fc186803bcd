// Feeds arbitrary bytes to the top-ten data file reader as NOSC.BUL, then puts a caller named
// by the last line into the list and writes both bulletins. However damaged the file, the
// list must stay sorted best first, and no byte below 32 other than the line ends may reach
// the plain bulletin or the data file; the ANSI bulletin stays at 14 lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/top_ten.h"
#include "platform/system/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  game::TopTenList list;
  try {
    list = game::ParseTopTen(bytes);
  } catch (const platform::DosError& e) {
    if (e.Number() != platform::dos_error::kInputPastEnd) __builtin_trap();
    return 0;
  }
  const std::size_t lastLine = bytes.rfind('\n');
  const std::string_view caller =
      lastLine == std::string_view::npos ? bytes : bytes.substr(lastLine + 1);
  const std::int32_t score = size > 0 ? static_cast<std::int8_t>(data[0]) * 1000 : 0;
  game::PlaceCaller(list, caller, score);
  for (int i = 1; i < game::kTopTenPlaces; ++i) {
    if (list.places[i - 1].score < list.places[i].score) __builtin_trap();
  }
  const game::TopTenFiles files = game::RenderTopTen(list, "Noosecraft", {2024, 3, 7, 9, 4, 0, 0});
  for (std::string_view out : {std::string_view(files.plain), std::string_view(files.data)}) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto c = static_cast<unsigned char>(out[i]);
      if (c >= 32 || (c == '\n' && i > 0 && out[i - 1] == '\r')) continue;
      if (c == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
      // Only line 1 of the data file (the bulletin path) is taken over as it was.
      if (out.data() == files.data.data() && i < list.bulletinPath.size()) continue;
      __builtin_trap();
    }
  }
  if (std::count(files.ansi.begin(), files.ansi.end(), '\n') != 14) __builtin_trap();
  (void)game::AnsiBulletinPath(list.bulletinPath);
  return 0;
}
