// The CPU work of the 3D layers per frame: the run-time object's Advance
// (every copy's controllers) and Render (the scene's mesh draws, submitted to
// a headless device) for 100 butterflies and for 500 falling leaves. The
// device's own drawing, after the submission, is not timed. Run a Release
// build on a quiet machine:
//
//   tl_objects3d_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// The *Batching benchmarks time the motion and the making of the frame's
// batch (our part of the submission) without handing it to the device.
//
// Counters: us_per_frame (CPU time of Advance and Render per frame) and
// allocs_per_frame (calls of the global operator new in the timed frames; the
// goal is 0).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "document/doc_res_gpu.h"
#include "document/doc_res_manager.h"
#include "drawing/mesh_draws.h"
#include "drawing/screen_context.h"
#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "platform/gpu/headless.h"
#include "scenes/ds_2d_light.h"

namespace tl::bench {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

// A leaf of 8 × 8 quads, as curved leaves are modelled.
std::string LeafMesh() {
  std::string text = "xof 0303txt 0032\nMesh leaf {\n 81;\n";
  for (int j = 0; j <= 8; ++j) {
    for (int i = 0; i <= 8; ++i) {
      const int x = i * 10 - 40, y = j * 10 - 40;
      text += " " + std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(x * x / 200) + ";" +
              (i == 8 && j == 8 ? ";\n" : ",\n");
    }
  }
  text += " 128;\n";
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const int a = j * 9 + i, b = a + 1, c = a + 9, d = c + 1;
      const bool last = i == 7 && j == 7;
      text += " 3;" + std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(b) + ";,\n";
      text +=
          " 3;" + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) + ";" + (last ? ";\n" : ",\n");
    }
  }
  return text + "}\n";
}

// A screen of 1920 × 1080 with the stock module and a prepared scene.
struct Screen {
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  DS_2D_Light scene;
  ScreenContext context;

  bool Open() {
    auto made = gpu::CreateHeadlessDevice(kWidth, kHeight);
    if (!made) return false;
    device = std::move(*made);
    adaptor = std::make_unique<GpuDocResDevice>(*device);
    ModuleSource modules;
    modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
    store = std::make_unique<DS_DocResManager>(*adaptor, std::move(modules), [](const std::string&) {});
    context.device = device.get();
    context.store = store.get();
    scene.CreateDeviceResources(context);
    scene.Resize(context, 1, 1);
    scene.Resize(context, kWidth, kHeight);
    scene.ArmCamera();
    scene.RestoreDeviceResources(context);
    return true;
  }
};

// With `draw` clear only the copies' motion is timed.
void Frames(benchmark::State& state, const DS_ABObj_Constructor& layer, bool draw = true) {
  Screen screen;
  if (!screen.Open()) {
    state.SkipWithError("no headless OpenGL device");
    return;
  }
  std::unique_ptr<DS_ABObj> object = layer.CreateObject(screen.context);
  float time = 0.0f;
  const auto frame = [&] {
    object->Advance(screen.context, time += kFrameSeconds);
    if (draw) object->Render(screen.context, screen.scene);
  };
  for (int i = 0; i < 10; ++i) {
    screen.device->BeginScene();
    frame();
    screen.device->EndScene();
  }
  long long frameAllocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    screen.device->BeginScene();
    state.ResumeTiming();
    const long long before = AllocationCount();
    frame();
    frameAllocations += AllocationCount() - before;
    state.PauseTiming();
    screen.device->EndScene();
    state.ResumeTiming();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
}

DS_ButterflyConstructor Butterflies() {
  DS_ButterflyConstructor layer;
  layer.count.SetValue(100);
  layer.objectTexture.SetValue(FileLinkKey{u"shelfpack.dll", 67});
  return layer;
}

DS_3D_in_2D_array_Constructor Leaves() {
  DS_3D_in_2D_array_Constructor layer;
  const std::string mesh = LeafMesh();
  layer.meshFile.name = u"leaf.x";
  layer.meshFile.bytes.assign(mesh.begin(), mesh.end());
  layer.count.SetValue(500);
  layer.fallSettings.leafSize.SetValue(60);
  layer.fallSettings.wobble.SetValue(30);
  layer.fallSettings.SetFallDirection(270);
  return layer;
}

// The motion and the batches of the frame, as the scene makes them.
void Batching(benchmark::State& state, const DS_ABObj_Constructor& layer) {
  Screen screen;
  if (!screen.Open()) {
    state.SkipWithError("no headless OpenGL device");
    return;
  }
  std::unique_ptr<DS_ABObj> object = layer.CreateObject(screen.context);
  auto* objects = dynamic_cast<DS_3DObjArray*>(object.get());
  auto* leaves = dynamic_cast<DS_3D_in_2D_array*>(object.get());
  float time = 0.0f;
  const auto frame = [&] {
    object->Advance(screen.context, time += kFrameSeconds);
    if (objects != nullptr) {
      for (const ObjectDrawItem& item : objects->Items()) {
        if (!item.mesh.geometry) continue;
        auto& batch = const_cast<MeshBatch&>(item.batch);
        batch.Begin(*item.mesh.geometry);
        for (const DS_Frame* placed : item.placedFrames)
          batch.AddOneSide(placed->worldMatrix, static_cast<bool>(placed->cullCounterClockwise), item.transparent);
      }
    }
    if (leaves != nullptr && leaves->Meshes().mesh.geometry) {
      auto& meshes = const_cast<MeshArray&>(leaves->Meshes());
      meshes.batch.Begin(*meshes.mesh.geometry);
      for (const auto& copy : meshes.frame.children) meshes.batch.AddBothSides(copy->worldMatrix);
    }
  };
  for (int i = 0; i < 3; ++i) frame();  // the first frames size the batches
  long long frameAllocations = 0;
  for (auto _ : state) {
    const long long before = AllocationCount();
    frame();
    frameAllocations += AllocationCount() - before;
    benchmark::ClobberMemory();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["us_per_frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
}

void Butterflies100(benchmark::State& state) { Frames(state, Butterflies()); }
void Leaves500(benchmark::State& state) { Frames(state, Leaves()); }
void Butterflies100MotionOnly(benchmark::State& state) { Frames(state, Butterflies(), false); }
void Leaves500MotionOnly(benchmark::State& state) { Frames(state, Leaves(), false); }
void Butterflies100Batching(benchmark::State& state) { Batching(state, Butterflies()); }
void Leaves500Batching(benchmark::State& state) { Batching(state, Leaves()); }

BENCHMARK(Butterflies100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Leaves500)->Unit(benchmark::kMicrosecond);
BENCHMARK(Butterflies100MotionOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(Leaves500MotionOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(Butterflies100Batching)->Unit(benchmark::kMicrosecond);
BENCHMARK(Leaves500Batching)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tl::bench

BENCHMARK_MAIN();
