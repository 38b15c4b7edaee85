// The CPU work of a glowing discharge per frame: its run-time object's
// Advance (the layer's FrameHook, which makes a new path about ten times a
// second, then MoveParticles and BuildGeometry) for one layer of 100 bolt
// sprites at 60 frames a second on a headless device, and the making of one
// new path alone. Run a Release build on a quiet machine:
//
//   tl_discharge_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Counters: ns_per_sprite (CPU time per bolt sprite per frame) and
// allocs_per_frame (calls of the global operator new in the timed frames; the
// goal is 0).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/allocation_counter.h"
#include "drawing/screen_context.h"
#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/glowing_obj.h"
#include "platform/gpu/headless.h"


namespace tl::bench {
namespace {

constexpr std::uint32_t kBolts = 100;
constexpr float kFrameSeconds = 1.0f / 60.0f;

gpu::Device* Device() {
  static std::unique_ptr<gpu::Device> device = [] {
    auto made = gpu::CreateHeadlessDevice(64, 64);
    return made ? std::move(*made) : nullptr;
  }();
  return device.get();
}

DS_DischargeFXConstructor Layer() {
  DS_DischargeFXConstructor layer;
  layer.count.SetValue(kBolts);
  layer.startPoint.SetValue(Vector3{100, 200, 0});
  layer.endPoint.SetValue(Vector3{1500, 700, 0});
  return layer;
}

void Advance(benchmark::State& state) {
  ScreenContext screen;
  screen.device = Device();
  if (screen.device == nullptr) {
    state.SkipWithError("no headless OpenGL device");
    return;
  }
  screen.metrics.pictureWidth = 1600;
  screen.metrics.pictureHeight = 900;
  std::unique_ptr<DS_ABObj> made = Layer().CreateObject(screen);
  auto& object = static_cast<DS_GlowingObj&>(*made);
  if (object.SpriteCount() != kBolts) {
    state.SkipWithError("the sprite batch could not be made");
    return;
  }
  float time = 0.0f;
  for (int i = 0; i < 10; ++i) object.Advance(screen, time += kFrameSeconds);
  long long frameAllocations = 0;
  for (auto _ : state) {
    time += kFrameSeconds;
    const long long before = AllocationCount();
    object.Advance(screen, time);
    frameAllocations += AllocationCount() - before;
    benchmark::ClobberMemory();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["ns_per_sprite"] =
      benchmark::Counter(frames * kBolts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
}

void GeneratePath(benchmark::State& state) {
  const DS_DischargeFXConstructor layer = Layer();
  std::vector<PathSegment> path(kBolts);
  for (auto _ : state) {
    layer.GeneratePath(path);
    benchmark::DoNotOptimize(path.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_segment"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBolts,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(Advance)->Name("discharge_100/advance")->Unit(benchmark::kMicrosecond);
BENCHMARK(GeneratePath)->Name("discharge_100/new_path")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tl::bench

BENCHMARK_MAIN();
