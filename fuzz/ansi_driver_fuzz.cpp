// Feeds arbitrary bytes to the console ANSI driver, cut into writes of a size taken from the
// first byte so that sequences split across writes are explored, then renders the screen.
// The cursor must stay on the screen and the text window must never move.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/video/ansi_driver.h"
#include "platform/video/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TextScreen screen;
  screen.SetWindow(1, 23);
  platform::AnsiDriver driver(screen);
  const platform::Frame before = platform::CaptureFrame(screen);
  std::size_t chunk = size > 0 ? data[0] % 16 + 1 : 1;
  for (std::size_t i = 1; i < size; i += chunk) {
    std::size_t n = i + chunk <= size ? chunk : size - i;
    driver.Write(std::string_view(reinterpret_cast<const char*>(data + i), n));
    if (screen.CursorRow() < 1 || screen.CursorRow() > 25 || screen.CursorCol() < 1 ||
        screen.CursorCol() > 80) {
      __builtin_trap();
    }
  }
  if (screen.WindowTop() != 1 || screen.WindowBottom() != 23) __builtin_trap();
  const platform::Frame after = platform::CaptureFrame(screen);
  platform::RenderFrame(&before, after, {});
  platform::RenderFrame(nullptr, after, {.colour = false});
  return 0;
}
