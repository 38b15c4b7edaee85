// Frames per second and CPU time per frame of the device against the same
// frames written straight against OpenGL, headless at 1280 × 720 and
// 1920 × 1080. Run a Release build on a quiet machine:
//
//   tl_gpu_bench                      # llvmpipe with its default threads
//   LP_NUM_THREADS=1 tl_gpu_bench     # llvmpipe with one rasterizer thread
//
// Columns: Time is wall time per frame, CPU the calling thread's CPU time per
// frame; counters: fps, cpu_ms (the same thread CPU in ms) and proc_cpu_ms
// (every thread of the process, llvmpipe's included). The table at the end
// gives device ÷ direct GL for each case and size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/gpu/frames.h"

namespace tl::bench {
namespace {

struct Case {
  const char* name;
  MadeFrames (*device)(int, int);
  MadeFrames (*direct)(int, int);
};
constexpr Case kCases[] = {
    {"sprites", DeviceSprites, DirectSprites},
    {"screen_pass", DeviceScreenPass, DirectScreenPass},
};
struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}};

// "sprites/device/1280x720"; with an empty `renderer`, "sprites/1280x720".
std::string Name(const Case& c, const char* renderer, Size s) {
  std::string name = c.name;
  name += '/';
  if (*renderer != 0) {
    name += renderer;
    name += '/';
  }
  name += std::to_string(s.width);
  name += 'x';
  name += std::to_string(s.height);
  return name;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The frames that are timed go through here, so that a profiler can count
// them alone: valgrind --tool=callgrind --toggle-collect='*TimedFrame*'.
[[gnu::noinline]] void TimedFrame(Frames& frames, std::uint64_t frame) { frames.Draw(frame); }

void RunFrames(benchmark::State& state, MadeFrames (*make)(int, int), Size size) {
  auto frames = make(size.width, size.height);
  if (!frames) {
    state.SkipWithError(frames.error().c_str());
    return;
  }
  std::uint64_t frame = 0;
  for (int i = 0; i < 3; ++i) (*frames)->Draw(++frame);  // programs compiled, buffers sized
  std::string error;
  if ((*frames)->Picture(error).empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const double processStart = ProcessCpuSeconds(), threadStart = ThreadCpuSeconds();
  for (auto _ : state) TimedFrame(**frames, ++frame);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const auto n = static_cast<double>(state.iterations());
  state.counters["fps"] = n / wall;
  state.counters["cpu_ms"] = (ThreadCpuSeconds() - threadStart) * 1e3 / n;
  state.counters["proc_cpu_ms"] = (ProcessCpuSeconds() - processStart) * 1e3 / n;
}

// The console table, then device ÷ direct GL for every case and size.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median of the repetitions counts.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration && !medians_.contains(run.run_name.function_name)) || median)
        results_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      if (median) medians_.insert(run.run_name.function_name);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-26s %12s %12s %12s %12s\n", "device / direct GL", "wall ms", "ratio", "thread CPU", "ratio");
    for (const Case& c : kCases)
      for (const Size& s : kSizes) {
        const auto device = results_.find(Name(c, "device", s));
        const auto direct = results_.find(Name(c, "direct_gl", s));
        if (device == results_.end() || direct == results_.end()) continue;
        std::printf("%-26s %5.2f/%5.2f %12.3f %5.2f/%5.2f %12.3f\n", Name(c, "", s).c_str(), device->second.wall,
                    direct->second.wall, device->second.wall / direct->second.wall, device->second.cpu,
                    direct->second.cpu, device->second.cpu / direct->second.cpu);
      }
  }

 private:
  struct Times {
    double wall, cpu;  // milliseconds per frame (the benchmarks' unit)
  };
  std::map<std::string, Times> results_;
  std::set<std::string> medians_;
};

// Before timing anything: both renderers must draw the same picture, or the
// comparison means nothing. Allows a little rounding apart.
bool SameWork() {
  bool same = true;
  for (const Case& c : kCases) {
    const Size s{320, 200};
    auto device = c.device(s.width, s.height);
    auto direct = c.direct(s.width, s.height);
    if (!device || !direct) {
      std::fprintf(stderr, "%s: %s%s\n", c.name, device.error().c_str(), direct.error().c_str());
      return false;
    }
    std::string error;
    (*device)->Draw(7);
    (*direct)->Draw(7);
    const auto a = (*device)->Picture(error);
    const auto b = (*direct)->Picture(error);
    if (a.empty() || a.size() != b.size() || a == std::vector<std::uint32_t>(a.size(), a[0])) {
      std::fprintf(stderr, "%s: no picture, or one of a single colour (%s)\n", c.name, error.c_str());
      return false;
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > 2) {
          ++differ;
          break;
        }
    if (differ > a.size() / 1000) {
      std::fprintf(stderr, "%s: the device and direct GL drew different pictures (%zu of %zu pixels)\n", c.name, differ,
                   a.size());
      same = false;
    }
  }
  return same;
}

}  // namespace
}  // namespace tl::bench

int main(int argc, char** argv) {
  using namespace tl::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!SameWork()) return 1;
  for (const Size& s : kSizes)
    for (const Case& c : kCases)
      for (const bool device : {true, false}) {
        const std::string name = Name(c, device ? "device" : "direct_gl", s);
        benchmark::RegisterBenchmark(name.c_str(), RunFrames, device ? c.device : c.direct, s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
      }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
