// Every effect layer drawn by the scene with its stock effect from the
// build's stock module: inside its mask it changes the picture, outside it
// leaves the picture exactly as it was; reading the background ("MainFX") it
// repaints the whole picture; with no mask it shows nowhere.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "layers/effects/background_copy.h"
#include "layers/effects/fire_fx.h"
#include "layers/effects/light_fx.h"
#include "layers/effects/move_fx.h"
#include "layers/effects/pattern_brush.h"
#include "layers/effects/water_fx.h"
#include "layers/effects/waves_fx.h"
#include "tests/effect_layers/effect_scene_fixture.h"

namespace tl::test {
namespace {

using gpu::test::Hex;
using gpu::test::Near;
using gpu::test::Picture;

const Guid kMaskGuid = *GuidFromString(u"{0C0FFEE0-1234-4567-89AB-CDEF01234567}");
const FileLinkKey kPatternLink{u"stripes.png", 1};
constexpr Argb kUntouched = 0xFFFF00FF;  // the back buffer before a frame

// The colour that shows: the waves' formula writes the mask's strength as
// alpha, 0 where it leaves the picture alone, and a window shows no alpha.
bool SameColor(Argb actual, Argb expected, int tolerance) {
  return Near(actual | 0xFF000000u, expected | 0xFF000000u, tolerance);
}

// The mask: the left half of the picture, where x < 80.
bool InLeftHalf(std::uint32_t x, std::uint32_t /*y*/) { return x < 80; }

struct Kind {
  const char* name;
  std::function<std::unique_ptr<DS_FX_Constructor>()> make;
  bool hasMainFX;  // the pattern brush offers "Main" only
  int reach = 0;   // pixels past the mask's edge it may change: the move takes its area along
};

const Kind kKinds[] = {
    {"waves",
     [] {
       auto waves = std::make_unique<DS_WavesFX>();
       waves->amplitude.SetValue(400);  // 0.1 of the picture
       return waves;
     },
     true},
    {"light",
     [] {
       auto light = std::make_unique<DS_LightFX>();
       light->intensity.SetValue(100);
       light->lightMode.SetValue(DS_LightFX::kBlinking);
       light->speed.SetValue(50 * 40);  // on at the frame's phase
       return light;
     },
     true},
    {"move",
     [] {
       auto move = std::make_unique<DS_MoveFX>();
       move->distance.SetValue(500);  // 0.1 of the picture
       move->speed.SetValue(50 * 8);  // sin(phase) near 1 at the frame
       return move;
     },
     true, 18},
    {"background_copy",
     [] {
       auto copy = std::make_unique<DS_BackgroundCopy>();
       copy->copyRect.extraX.SetValue(-40);
       copy->copyRect.extraY.SetValue(20);
       return copy;
     },
     true},
    {"water", [] { return std::make_unique<DS_WaterFX>(); }, true},
    {"pattern_brush",
     [] {
       auto brush = std::make_unique<DS_PatternBrush>();
       brush->pattern.SetValue(kPatternLink);
       return brush;
     },
     false},
};

// Test names and messages show the kind by name.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class EffectRender : public EffectSceneTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    EffectSceneTest::SetUp();
    if (IsSkipped()) return;
    const Bytes stripes = PngOf(8, 8, [](std::uint32_t x, std::uint32_t) { return x < 4 ? 0xFFFFFFFFu : 0xFF000000u; });
    MakeScene({{kMaskGuid, MaskPng(InLeftHalf)}}, {{kPatternLink, {stripes}, {}}});
    plain = Frame();
  }

  // A frame of the layer alone, the back buffer magenta before it.
  Picture FrameOf(const DS_FX_Constructor& layer) {
    objects.clear();
    auto object = Place(layer);
    EXPECT_NE(object->EffectLayer().effect, nullptr) << "the stock effect " << layer.effectLink.Stamp();
    device->Clear(gpu::ClearFlags::Target, kUntouched, 1.0f);
    return Frame(0.2f);
  }

  // How many pixels of the left (masked) half differ from the plain picture;
  // every pixel of the right half must equal it.
  int ChangedInsideUnchangedOutside(const Picture& frame, int reach) {
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Argb expected = plain.At(x, y), actual = frame.At(x, y);
        if (x < 80) {
          if (!SameColor(actual, expected, 3)) ++changed;
        } else if (x >= 82 + reach) {  // the mask's filtered edge lies between
          if (!SameColor(actual, expected, 1)) {
            ADD_FAILURE() << "outside the mask, pixel (" << x << ", " << y << ") is " << Hex(actual) << ", expected "
                          << Hex(expected);
            return changed;
          }
        }
      }
    }
    return changed;
  }

  Picture plain;
};

TEST_P(EffectRender, ChangesOnlyTheMaskedArea) {
  for (const bool readsBackground : {false, true}) {
    if (readsBackground && !GetParam().hasMainFX) continue;
    SCOPED_TRACE(readsBackground ? "MainFX" : "Main");
    std::unique_ptr<DS_FX_Constructor> layer = GetParam().make();
    layer->maskId = kMaskGuid;
    layer->usesBackground.SetValue(readsBackground ? 1 : 0);
    const Picture frame = FrameOf(*layer);
    const int changed = ChangedInsideUnchangedOutside(frame, GetParam().reach);
    EXPECT_GT(changed, 80 * kHeight / 20) << "the effect shows inside its mask";
    if (readsBackground) gpu::test::WritePng(frame, std::string("effect_") + GetParam().name + ".png");
  }
}

TEST_P(EffectRender, WithoutAMaskPictureShowsNowhere) {
  for (const bool readsBackground : {false, true}) {
    if (readsBackground && !GetParam().hasMainFX) continue;
    SCOPED_TRACE(readsBackground ? "MainFX" : "Main");
    std::unique_ptr<DS_FX_Constructor> layer = GetParam().make();  // its own fresh key: no picture
    layer->usesBackground.SetValue(readsBackground ? 1 : 0);
    const Picture frame = FrameOf(*layer);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
      ASSERT_TRUE(SameColor(frame.pixels[i], plain.pixels[i], 1)) << "pixel " << i << " is " << Hex(frame.pixels[i]);
    }
  }
}

TEST_P(EffectRender, AClearMaskOverThePictureDrawsNothingAtAll) {
  // A mask picture that is clear everywhere: drawn over the picture the
  // effect could change nothing, so its pass is left out.
  const Guid clear = *GuidFromString(u"{0C0FFEE0-1234-4567-89AB-CDEF01234568}");
  objects.clear();
  scene.reset();
  MakeScene({{clear, MaskPng([](std::uint32_t, std::uint32_t) { return false; })}});
  ASSERT_TRUE(device->Present());  // counts start afresh
  const Picture before = Frame();
  ASSERT_TRUE(device->Present());  // the statistics are a presented frame's
  const std::uint32_t plainDraws = device->LastFrameStats().draws;
  ASSERT_GT(plainDraws, 0u);
  std::unique_ptr<DS_FX_Constructor> layer = GetParam().make();
  layer->maskId = clear;
  Place(*layer);
  const Picture frame = Frame(0.2f);
  ASSERT_TRUE(device->Present());
  EXPECT_EQ(frame.pixels, before.pixels);
  EXPECT_EQ(device->LastFrameStats().draws, plainDraws);
}

INSTANTIATE_TEST_SUITE_P(, EffectRender, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& param) { return std::string(param.param.name); });

class FireRender : public EffectSceneTest {};

TEST_F(FireRender, FlamesStayInsideTheirArea) {
  MakeScene({{kMaskGuid, MaskPng([](std::uint32_t, std::uint32_t) { return true; })}});
  const Picture plain = Frame();
  DS_FireFX fire;
  fire.maskId = kMaskGuid;
  // Tips along y 20, base along y 80, from x 40 to 120.
  const Vector3 corners[4] = {{40, 20, 0}, {40, 80, 0}, {120, 20, 0}, {120, 80, 0}};
  for (std::size_t i = 0; i < 4; ++i) fire.fireArea.corners[i].SetValue(corners[i]);
  fire.brightness.SetValue(100);
  fire.density.SetValue(150);
  Place(fire);
  const Picture frame = Frame(1.0f);
  gpu::test::WritePng(frame, "effect_fire.png");
  int changedInside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 40 && x < 120 && y >= 20 && y < 80;
      const bool changed = !Near(frame.At(x, y), plain.At(x, y), 2);
      if (inside && changed) ++changedInside;
      if (!inside && (x < 39 || x > 120 || y < 19 || y > 80)) {
        ASSERT_FALSE(changed) << "outside the area, pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_GT(changedInside, 80 * 60 / 10) << "flames inside the area";
}

}  // namespace
}  // namespace tl::test
