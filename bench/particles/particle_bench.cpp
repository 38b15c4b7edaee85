// The CPU work of one particle layer per frame: MoveParticles (the layer
// clock and every family's MoveParticle) and BuildGeometry (one quad per
// sprite into the vertex buffer, and its upload), for one 16,384-sprite layer
// of each family on a headless device. Run a Release build on a quiet machine:
//
//   tl_particles_bench
//
// Counters: ns_per_sprite (CPU time per sprite per frame) and allocs_per_frame
// (calls of the global operator new inside the timed frames; the goal is 0).
// "advance" is the object's whole Advance: move, picture animation, build.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "drawing/screen_context.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flow_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/fog_constructor.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/god_ray_constructor.h"
#include "layers/particles/grass_constructor.h"
#include "layers/particles/lighting_constructor.h"
#include "layers/particles/rain_constructor.h"
#include "layers/particles/sparkle_constructor.h"
#include "layers/particles/sprite_array_obj.h"
#include "layers/particles/stat_obj_constructor.h"
#include "platform/gpu/headless.h"


namespace tl::bench {
namespace {

constexpr std::uint32_t kSprites = 16384;
constexpr float kFrameSeconds = 1.0f / 60.0f;

void Common(DS_ParticleSystemCtrl& layer) {
  layer.count.SetValue(kSprites);
  layer.size.SetValue(24);
  layer.sizeMin = 0.5f;
  layer.sizeMax = 1.5f;
  layer.fadeSpeed = 1.5f;
  layer.fadeMin = 0.1f;
  layer.fadeMax = 0.9f;
}

std::unique_ptr<DS_ParticleSystemCtrl> Sparkles() {
  auto layer = std::make_unique<DS_SparkleConstructor>();
  Common(*layer);
  return layer;
}

std::unique_ptr<DS_ParticleSystemCtrl> Flow() {
  auto layer = std::make_unique<DS_FlowConstructor>();
  Common(*layer);
  layer->direction.SetValue(30);
  layer->flowSpeed = 300.0f;
  layer->turbulence.SetValue(15);
  layer->wobbleRate.SetValue(8);
  layer->orientation.SetValue(DS_FlowConstructor::kAlongFlow);
  layer->viewX0 = 0.1f;  // bounces left and right, wraps at top and bottom
  layer->viewX1 = 0.9f;
  return layer;
}

std::unique_ptr<DS_ParticleSystemCtrl> Rain() {
  auto layer = std::make_unique<DS_RainConstructor>();
  Common(*layer);
  layer->direction.SetValue(280);
  layer->turbulence.SetValue(4);
  layer->wobbleRate.SetValue(2);
  return layer;
}

template <class L>
std::unique_ptr<DS_ParticleSystemCtrl> Plain() {
  auto layer = std::make_unique<L>();
  Common(*layer);
  return layer;
}

std::unique_ptr<DS_ParticleSystemCtrl> GodRays() {
  auto layer = std::make_unique<DS_GodRayConstructor>();
  Common(*layer);
  layer->rayAngle.SetValue(70);
  return layer;
}

std::unique_ptr<DS_ParticleSystemCtrl> Lightning() {
  auto layer = std::make_unique<DS_LightingConstructor>();
  Common(*layer);
  layer->speed.SetValue(200);  // strikes and flashes all the time
  return layer;
}

std::unique_ptr<DS_ParticleSystemCtrl> Grass() {
  auto layer = std::make_unique<DS_GrassConstructor>();
  Common(*layer);
  layer->swayAmplitude = 8.0f;
  layer->viewY0 = 0.7f;
  return layer;
}

// Placed pictures are one sprite a layer in practice; a layer of many shows
// the cost per sprite all the same.
template <class L>
std::unique_ptr<DS_ParticleSystemCtrl> Placed() {
  auto layer = std::make_unique<L>();
  Common(*layer);
  layer->placeRect.extraX.SetValue(800);
  layer->placeRect.extraY.SetValue(450);
  layer->rotation.SetValue(20);
  layer->stripEnabled = true;
  layer->stripFrames = 4;
  layer->stripRate = 15.0f;
  return layer;
}

enum class Work { Move, Build, Advance };

// One headless device for the whole run; made on first use.
gpu::Device* Device() {
  static std::unique_ptr<gpu::Device> device = [] {
    auto made = gpu::CreateHeadlessDevice(64, 64);
    return made ? std::move(*made) : nullptr;
  }();
  return device.get();
}

void RunLayer(benchmark::State& state, std::unique_ptr<DS_ParticleSystemCtrl> (*make)(), Work work) {
  ScreenContext screen;
  screen.device = Device();
  if (screen.device == nullptr) {
    state.SkipWithError("no headless OpenGL device");
    return;
  }
  screen.metrics.pictureWidth = 1600;
  screen.metrics.pictureHeight = 900;
  const std::unique_ptr<DS_ParticleSystemCtrl> layer = make();
  std::unique_ptr<DS_ABObj> made = layer->CreateObject(screen);
  auto& object = static_cast<DS_SpriteArrayObj&>(*made);
  if (object.SpriteCount() != kSprites) {
    state.SkipWithError("the sprite batch could not be made");
    return;
  }
  float time = 0.0f;
  for (int i = 0; i < 10; ++i) object.Advance(screen, time += kFrameSeconds);  // past the first placements

  long long frameAllocations = 0;
  for (auto _ : state) {
    time += kFrameSeconds;
    const long long before = AllocationCount();
    switch (work) {
      case Work::Move:
        object.MoveParticles(time);
        break;
      case Work::Build:
        object.BuildGeometry();
        break;
      case Work::Advance:
        object.Advance(screen, time);
        break;
    }
    frameAllocations += AllocationCount() - before;
    benchmark::ClobberMemory();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["ns_per_sprite"] =
      benchmark::Counter(frames * kSprites, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
  made.reset();
}

struct Family {
  const char* name;
  std::unique_ptr<DS_ParticleSystemCtrl> (*make)();
};
constexpr Family kFamilies[] = {
    {"sparkles", Sparkles},
    {"flow", Flow},
    {"rain", Rain},
    {"fish", Plain<DS_FishConstructor>},
    {"birds", Plain<DS_BirdConstructor>},
    {"ghosts", Plain<DS_GhostConstructor>},
    {"fog", Plain<DS_FogConstructor>},
    {"god_rays", GodRays},
    {"lightning", Lightning},
    {"grass", Grass},
    {"static_sprites", Placed<DS_StatObjConstructor>},
    {"flowers", Placed<DS_FlowerConstructor>},
    {"discharges", Placed<DS_DischargeConstructor>},
};
struct Step {
  const char* name;
  Work work;
};
constexpr Step kSteps[] = {{"move", Work::Move}, {"build", Work::Build}, {"advance", Work::Advance}};

}  // namespace
}  // namespace tl::bench

int main(int argc, char** argv) {
  using namespace tl::bench;
  for (const Family& family : kFamilies) {
    for (const Step& step : kSteps) {
      const std::string name = std::string(family.name) + "/" + step.name;
      benchmark::RegisterBenchmark(name.c_str(), [family, step](benchmark::State& state) {
        RunLayer(state, family.make, step.work);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
