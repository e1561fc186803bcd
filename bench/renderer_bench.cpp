// Cost of drawing the text screen on the terminal: the frame after one changed cell (the
// common case, a key echoed or the clock ticking on the status line) and a full repaint.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/video/ansi_driver.h"
#include "platform/video/renderer.h"

namespace {

// A busy screen: every cell a different character and colour, so a repaint changes the pen
// often.
platform::Frame BusyFrame() {
  platform::TextScreen screen;
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
      screen.Put(row, col, static_cast<std::uint8_t>(32 + (row * 7 + col) % 224),
                 static_cast<std::uint8_t>((row * 16 + col / 8) & 0x7F));
    }
  }
  return platform::CaptureFrame(screen);
}

// A door screen: a box with a title and a status line, drawn through the ANSI driver.
platform::Frame DoorFrame() {
  platform::TextScreen screen;
  platform::AnsiDriver driver(screen);
  driver.Write("\x1B[1;37;40m\x1B[2J\x1B[5;10f\x1B[1;33;44m\xC9" + std::string(59, '\xCD') +
               "\xBB");
  for (int row = 6; row < 20; ++row) {
    driver.Write("\x1B[" + std::to_string(row) + ";10f\xBA\x1B[0;37;44m" + std::string(59, ' ') +
                 "\x1B[1;33;44m\xBA");
  }
  driver.Write("\x1B[20;10f\xC8" + std::string(59, '\xCD') + "\xBC\x1B[0;30;47m\x1B[24;1H" +
               std::string(160, ' '));
  return platform::CaptureFrame(screen);
}

void BM_RenderOneChangedCell(benchmark::State& state) {
  const platform::Frame before = DoorFrame();
  platform::Frame after = before;
  after.cells[12 * 80 + 40] = platform::Cell{'E', 0x1F};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = platform::RenderFrame(&before, after, {});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderOneChangedCell);

void BM_RenderFullRepaint(benchmark::State& state) {
  const platform::Frame frame = state.range(0) ? BusyFrame() : DoorFrame();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = platform::RenderFrame(nullptr, frame, {});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderFullRepaint)->ArgName("busy")->Arg(0)->Arg(1);

}  // namespace
