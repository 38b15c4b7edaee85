// An effect layer allocates nothing per frame: its clock, its own animation
// and its parameters change in place, and the scene draws it through its
// effect. The global operator new of this test program counts every
// allocation (the driver's own memory is not ours to count).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "bench/allocation_counter.h"
#include "layers/effects/background_copy.h"
#include "layers/effects/fire_fx.h"
#include "layers/effects/light_fx.h"
#include "layers/effects/move_fx.h"
#include "layers/effects/pattern_brush.h"
#include "layers/effects/underwater_fx.h"
#include "layers/effects/water_fx.h"
#include "layers/effects/waves_fx.h"
#include "tests/effect_layers/effect_scene_fixture.h"

namespace tl::test {
namespace {

const Guid kMask = *GuidFromString(u"{5A5A5A5A-0000-4000-8000-000000000001}");
const FileLinkKey kPattern{u"frames.png", 1};
constexpr int kWarmUpFrames = 5;

struct Kind {
  const char* name;
  std::function<std::unique_ptr<DS_FX_Constructor>()> make;
};
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kKinds[] = {
    {"waves", [] { return std::make_unique<DS_WavesFX>(); }},
    {"underwater", [] { return std::make_unique<DS_UnderwaterFX>(); }},
    {"water", [] { return std::make_unique<DS_WaterFX>(); }},
    {"light", [] { return std::make_unique<DS_LightFX>(); }},
    {"move",
     [] {
       auto move = std::make_unique<DS_MoveFX>();
       move->moveMode.SetValue(DS_MoveFX::kJittering);
       return move;
     }},
    {"background_copy", [] { return std::make_unique<DS_BackgroundCopy>(); }},
    {"pattern_brush",
     [] {
       auto brush = std::make_unique<DS_PatternBrush>();
       brush->pattern.SetValue(kPattern);
       return brush;
     }},
    {"fire",
     [] {
       auto fire = std::make_unique<DS_FireFX>();
       fire->fireArea.corners[1].SetValue({0, 80, 0});
       fire->fireArea.corners[2].SetValue({80, 0, 0});
       fire->fireArea.corners[3].SetValue({80, 80, 0});
       return fire;
     }},
};

class EffectNoAllocation : public EffectSceneTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EffectNoAllocation, FramesAfterTheFirstAllocateNothing) {
  const Bytes frame = PngOf(8, 8, [](std::uint32_t x, std::uint32_t) { return x < 4 ? 0xFFFFFFFFu : 0u; });
  MakeScene({{kMask, MaskPng([](std::uint32_t x, std::uint32_t) { return x < 100; })}},
            {{kPattern, {frame, frame, frame}, {0.05f, 0.05f, 0.05f}}});
  for (const bool readsBackground : {false, true}) {
    SCOPED_TRACE(readsBackground ? "reading the background" : "over the picture");
    objects.clear();
    std::unique_ptr<DS_FX_Constructor> layer = GetParam().make();
    layer->maskId = kMask;
    layer->usesBackground.SetValue(readsBackground ? 1 : 0);
    auto object = Place(*layer);
    ASSERT_NE(object->EffectLayer().effect, nullptr);
    // A few frames first: the driver compiles its variants of a program (with
    // the C++ allocator, which this program counts) as the states it meets
    // change, in the first frames.
    for (int frameNumber = 1; frameNumber <= kWarmUpFrames; ++frameNumber)
      DrawFrame(0.05f * static_cast<float>(frameNumber));
    const long long before = AllocationCount();
    for (int frameNumber = kWarmUpFrames + 1; frameNumber <= 60; ++frameNumber)
      DrawFrame(0.05f * static_cast<float>(frameNumber));
    EXPECT_EQ(AllocationCount() - before, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(, EffectNoAllocation, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tl::test
