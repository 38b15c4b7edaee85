// The CPU work of the water-ring scene per frame: four simulation steps and
// the rewrite of every vertex of the lit, refracting mesh (into memory, as it
// is written into the locked vertex buffer), for the default grid of a 4:3
// picture (128 × 96) and the largest one (170 × 384). Run a Release build on
// a quiet machine:
//
//   tl_water_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Counters: us_per_frame and allocs_per_frame (the goal is 0).

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "platform/crt/rand.h"
#include "scenes/water_surface.h"

namespace tl::bench {
namespace {

void StepWater(benchmark::State& state, float rowFactor, float columnFactor) {
  WaterSurface surface;
  surface.SizeGrid(0.75f, rowFactor, columnFactor);
  surface.dropSize = 0.45f;
  std::vector<DX_V::PNCT> vertices(surface.VertexCount());
  const Vector3 eye{0, 120, 0};
  ResetRandForTests();
  int frame = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    if (++frame % 120 == 0) surface.AddDrop();  // one drop every 2 s at 60 frames a second
    for (int pass = 0; pass < 4; ++pass) surface.Step();
    surface.WriteMesh(vertices, eye);
    allocations += AllocationCount() - before;
    benchmark::DoNotOptimize(vertices.data());
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["points"] = surface.VertexCount();
}

void DefaultGrid(benchmark::State& state) { StepWater(state, 1, 1); }
void LargestGrid(benchmark::State& state) { StepWater(state, 2, 2); }

BENCHMARK(DefaultGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(LargestGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tl::bench

BENCHMARK_MAIN();
