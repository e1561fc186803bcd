// One caller looked up in a full hang.usr (32,767 records): found first, found last, and not
// found (a new caller), beside the baseline of a plain read() of the whole file, measured in
// the same run. Run by hand: build/bench/player_file_bench.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/player_file.h"
#include "platform/files/file_system.h"
#include "platform/system/environment.h"

namespace {

constexpr int kRecords = 32'767;

std::string Name(int n) {
  return "CALLER NUMBER " + std::to_string(n);
}

// A scratch directory holding a full hang.usr, entered for the whole run.
struct FullPlayerFile {
  FullPlayerFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "noose-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    std::filesystem::current_path(dir);
    std::string bytes;
    for (int n = 1; n <= kRecords; ++n) {
      bytes += game::EncodePlayerRecord({Name(n), 120 + n});
    }
    std::ofstream(std::string(game::kPlayerFileName), std::ios::binary) << bytes;
  }
  ~FullPlayerFile() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  platform::ProcessEnvironment env;
  platform::FileSystem files{env};
};

FullPlayerFile& File() {
  static FullPlayerFile file;
  return file;
}

void BM_RawReadOfTheWholeFile(benchmark::State& state) {
  File();
  std::string buffer(static_cast<std::size_t>(kRecords) * game::kPlayerRecordLength, '\0');
  for (auto _ : state) {
    const int fd = ::open(std::string(game::kPlayerFileName).c_str(), O_RDONLY);
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(buffer.size())) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n <= 0) break;
      got += n;
    }
    ::close(fd);
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_RawReadOfTheWholeFile)->Unit(benchmark::kMicrosecond);

void BM_LookUpPlayer(benchmark::State& state, int number) {
  FullPlayerFile& file = File();
  const std::string name = number > 0 ? Name(number) : "A NEW CALLER";
  for (auto _ : state) {
    game::PlayerLookup lookup = game::LookUpPlayer(file.files, name);
    if (lookup.found != (number > 0)) state.SkipWithError("wrong lookup");
    benchmark::DoNotOptimize(lookup);
  }
}
BENCHMARK_CAPTURE(BM_LookUpPlayer, FirstRecord, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookUpPlayer, LastRecord, kRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookUpPlayer, NewCaller, 0)->Unit(benchmark::kMicrosecond);

}  // namespace
