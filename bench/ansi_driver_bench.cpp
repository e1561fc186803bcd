// Throughput of the console ANSI driver on a typical door screen: a clear, a double-lined box
// drawn as positioned, coloured runs with a blue inside and a drop shadow, and lines of coloured
// text, the way the door's box and text routines send them (about 4 KB).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/video/ansi_driver.h"

namespace {

std::string Positioned(int row, int col, const char* colour, const std::string& text) {
  return "\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "f" + colour + text +
         "\x1B[0m";
}

std::string DoorScreen() {
  const char* frame = "\x1B[1;33;44m";
  const char* fill = "\x1B[0;37;44m";
  std::string s = "\x1B[1;37;40m\x1B[2J";
  s += Positioned(4, 10, frame, "\xC9" + std::string(59, '\xCD') + "\xBB");
  for (int row = 5; row <= 19; ++row) {
    s += Positioned(row, 10, frame, "\xBA");
    s += Positioned(row, 11, fill, std::string(59, ' '));
    s += Positioned(row, 70, frame, "\xBA");
  }
  s += Positioned(20, 10, frame, "\xC8" + std::string(59, '\xCD') + "\xBC");
  for (int row = 5; row <= 19; ++row) {
    s += Positioned(row, 14, fill, "Category ") + "\x1B[0m\x1B[1;32;44m" + std::to_string(row) +
         "\x1B[0m\x1B[0;37;44m. Famous people of the silver screen";
  }
  for (int row = 5; row <= 20; ++row) s += Positioned(row, 71, "\x1B[1;30;40m", "  ");
  s += Positioned(21, 12, "\x1B[1;30;40m", std::string(61, ' '));  // the drop shadow
  s += Positioned(2, 25, "\x1B[1;35;40m", "N O O S E C R A F T") + "\x1B[5;31;40m !";
  s += Positioned(22, 1, "\x1B[1;36;40m", "Pick a category (1-7), Q to quit: ");
  return s;
}

void BM_AnsiDriverDoorScreen(benchmark::State& state) {
  const std::string screenBytes = DoorScreen();
  platform::TextScreen screen;
  screen.SetWindow(1, 23);
  platform::AnsiDriver driver(screen);
  for (auto _ : state) {
    driver.Write(screenBytes);
    benchmark::DoNotOptimize(screen.AllCells().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(screenBytes.size()));
  state.counters["screen_bytes"] = static_cast<double>(screenBytes.size());
}
BENCHMARK(BM_AnsiDriverDoorScreen);

void BM_AnsiDriverPlainText(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "The quick brown fox jumps over the lazy dog.\r\n";
  platform::TextScreen screen;
  screen.SetWindow(1, 23);
  platform::AnsiDriver driver(screen);
  for (auto _ : state) {
    driver.Write(text);
    benchmark::DoNotOptimize(screen.AllCells().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_AnsiDriverPlainText);

}  // namespace
