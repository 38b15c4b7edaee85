// The CPU work of the matrix-code scene per frame: one step of the glyph rain
// and the rewrite of every glyph sprite (into memory, as it is written into
// the locked vertex buffers), for a 1920 × 1080 picture at the default cell
// size 16 (8,228 cells) and at the smallest cell the grid allows there (4,
// 130,351 cells), after the rain has settled. Run a Release build on a quiet
// machine:
//
//   tl_matrix_code_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Counters: us_per_frame, sprites (glyphs drawn a frame) and allocs_per_frame
// (the goal is 0).

#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "bench/allocation_counter.h"
#include "platform/crt/rand.h"
#include "scenes/glyph_rain.h"

namespace tl::bench {
namespace {

void RainFrames(benchmark::State& state, std::uint32_t cellSize) {
  GlyphRainSettings settings;
  settings.cellSize = cellSize;
  settings.density = 50;
  settings.spinnerCount = 80;
  settings.glowOn = true;
  settings.glyphCount = 16;
  ResetRandForTests();
  GlyphRain rain;
  rain.Recreate(settings, 1920, 1080);
  // One chunk of room for every cell; the chunking itself costs nothing a frame.
  std::vector<DX_V::TLCT> vertices(rain.Cells().size() * 4);
  const std::array chunks{std::span(vertices)};
  GlyphLook look;
  look.halfX = look.halfY = static_cast<float>(rain.CellSize()) / 2;
  look.glyphColor = 0x0040FF50;
  look.brightColor = 0x00E0FFE0;
  std::uint32_t drawn = 0;
  for (int frame = 0; frame < 300; ++frame) {  // settle: runs reach the bottom
    rain.FeedColumns(false);
    rain.ChangeFeeders();
    drawn = WriteGlyphSprites(rain, look, chunks);
  }
  long long allocations = 0;
  double sprites = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    rain.FeedColumns(drawn >= rain.Cells().size());
    rain.ChangeFeeders();
    drawn = WriteGlyphSprites(rain, look, chunks);
    allocations += AllocationCount() - before;
    sprites += drawn;
    benchmark::DoNotOptimize(vertices.data());
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["sprites"] = sprites / frames;
  state.counters["cells"] = static_cast<double>(rain.Cells().size());
}

void DefaultCells(benchmark::State& state) { RainFrames(state, 16); }
void SmallestCells(benchmark::State& state) { RainFrames(state, 1); }

BENCHMARK(DefaultCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallestCells)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tl::bench

BENCHMARK_MAIN();
