// The CPU work of the glass-ball scene per frame: the layout of backdrop and
// ball (two fits of the screen view, the ball's factors, the bars), the
// motion, and the two ball cameras with their texture matrices, for a
// 1920 × 1080 output. The drawing itself is measured by
// `tessaloom-render --bench` on a project with a glass-ball slide. Run a
// Release build on a quiet machine:
//
//   tl_glass_ball_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Counters: us_per_frame and allocs_per_frame (the goal is 0).

#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "scenes/glass_ball_light.h"

namespace tl::bench {
namespace {

void LayOutAndAim(benchmark::State& state, std::int32_t motion) {
  ScreenContext screen;  // no device: the numbers only
  DS_GlassBallLight scene;
  scene.motionMode.SetValue(motion);
  scene.SetPicturePosition(screen, kPositionFit);
  scene.CreateDeviceResources(screen);
  scene.Resize(screen, 1920, 1080);
  float time = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    time += 1.0f / 60;
    scene.Advance(screen, time);
    const BallCamera refracted = scene.AimCamera(screen, true);
    const BallCamera plain = scene.AimCamera(screen, false);
    allocations += AllocationCount() - before;
    benchmark::DoNotOptimize(refracted.texture.m[0][0]);
    benchmark::DoNotOptimize(plain.texture.m[0][0]);
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void Bobbing(benchmark::State& state) { LayOutAndAim(state, kBallBob); }
void Scrolling(benchmark::State& state) { LayOutAndAim(state, kBallScrollLeft); }

BENCHMARK(Bobbing)->Unit(benchmark::kMicrosecond);
BENCHMARK(Scrolling)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tl::bench

BENCHMARK_MAIN();
