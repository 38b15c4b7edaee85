// Particle layers drawn by the 2D scene on a headless device, through the
// scene's layer pass: sprites change the picture only inside their quads,
// the blending of the draws table (normal, additive, overlay), every batch
// of a layer beyond 16,384 sprites, a layer beyond its fill limit, layers
// that draw nothing, and one picture of each family saved as <family>.png
// beside the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "drawing/picture_metrics.h"
#include "drawing/screen_view.h"
#include "layers/particles/flow_constructor.h"
#include "layers/particles/rain_constructor.h"
#include "layers/particles/sparkle_constructor.h"
#include "platform/crt/rand.h"
#include "scenes/ds_2d_light.h"
#include "tests/gpu/gpu_test_support.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

using gpu::test::Hex;
using gpu::test::Near;
using gpu::test::Picture;

// Tests address pixels of the back buffer by these sizes.
constexpr int kWidth = 256;
constexpr int kHeight = 192;

// Each picture in the store is keyed by its path and a distinct stamp.
const FileLinkKey kNight{u"night.png", 1};
const FileLinkKey kDot{u"dot.png", 2};
const FileLinkKey kSquare{u"square.png", 3};
const FileLinkKey kRed{u"red.png", 4};
const FileLinkKey kStreak{u"streak.png", 5};
const FileLinkKey kMote{u"mote.png", 6};

// A night sky over a dark hill: the same size as the back buffer, so that
// one picture pixel is one screen pixel.
Argb Night(std::uint32_t x, std::uint32_t y) {
  // The ground line is 150 less a sine of amplitude 20, so it lies between y 130 and 170, and
  // below it the colour is a fixed dark green. Above it blue is 60 + y/2, green is 20 + y/4, and
  // red is half the green.
  const float hill = 150.0f - 20.0f * std::sin(static_cast<float>(x) / 40.0f);
  if (static_cast<float>(y) > hill) return 0xFF102010;
  const auto blue = static_cast<std::uint32_t>(60 + y / 2);
  const auto green = static_cast<std::uint32_t>(20 + y / 4);
  return 0xFF000000 | (green / 2) << 16 | green << 8 | blue;
}

// A soft white dot, transparent at its rim.
Argb Dot(std::uint32_t x, std::uint32_t y) {
  // The distance is measured from the centre (7.5, 7.5) of the 16-pixel square. Alpha is 255 × (1
  // − distance / 8)², so it is highest near the centre and 0 from 8 pixels out.
  const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
  const float fall = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f);
  return static_cast<Argb>(255.0f * fall * fall) << 24 | 0xFFFFFF;
}

// A vertical streak, faint at its ends.
Argb Streak(std::uint32_t, std::uint32_t y) {
  // Alpha is 200 × (1 − |y − 15.5| / 16): 193 at rows 15 and 16, and 6 at rows 0 and 31.
  const float along = 1.0f - std::fabs(static_cast<float>(y) - 15.5f) / 16.0f;
  return static_cast<Argb>(200.0f * along) << 24 | 0xC0D8FF;
}

// A scene over the night picture at the back buffer's size, with the particle objects each test
// adds.
class ParticleRenderTest : public ParticleDeviceTest {
 protected:
  ParticleRenderTest() : ParticleDeviceTest(kWidth, kHeight) {}

  void SetUp() override {
    ParticleDeviceTest::SetUp();
    // A skipped base SetUp leaves no device, so nothing more may run.
    if (IsSkipped()) return;
    // solid turns one colour into a colour function for PngOf.
    const auto solid = [](Argb color) { return [color](std::uint32_t, std::uint32_t) { return color; }; };
    UseStore(StoreWithPictures({
        {kNight, {PngOf(kWidth, kHeight, Night)}, {}},
        {kDot, {PngOf(16, 16, Dot)}, {}},
        {kSquare, {PngOf(8, 8, solid(0xFFFFFFFF))}, {}},
        {kRed, {PngOf(8, 8, solid(0xFFFF0000))}, {}},
        {kStreak, {PngOf(4, 32, Streak)}, {}},
        {kMote,
         {PngOf(16, 16, [](std::uint32_t x, std::uint32_t y) { return (Dot(x, y) & 0xFF000000) | 0xF0E0A0; })},
         {}},
    }));
    // Prepared and activated as the slide show does, without camera motion.
    scene = std::make_unique<DS_2D_Light>();
    scene->PictureLink().SetValue(kNight);
    // Camera motion is off, so the picture stays still and frames differ only where sprites draw.
    scene->Camera().motion.SetValue(0);
    scene->SetPicturePosition(screen, kPositionFit);
    scene->CreateDeviceResources(screen);
    scene->Resize(screen, 1, 1);
    scene->Resize(screen, kWidth, kHeight);
    scene->ArmCamera();
    scene->RestoreDeviceResources(screen);
  }

  void TearDown() override {
    // The objects go first, then the scene, both before the base TearDown clears the store pointer
    // and checks for misuses.
    objects.clear();
    scene.reset();
    ParticleDeviceTest::TearDown();
  }

  // The static cast relies on CreateObject returning a sprite array. Ownership passes to objects,
  // which keeps the returned reference valid until the list is cleared.
  DS_SpriteArrayObj& Add(const DS_ParticleSystemCtrl& layer) {
    std::unique_ptr<DS_ABObj> made = layer.CreateObject(screen);
    auto* sprites = static_cast<DS_SpriteArrayObj*>(made.release());
    objects.emplace_back(sprites);
    return *sprites;
  }

  // One frame: the scene and the objects advance, the slide draws.
  Picture Frame(float time) {
    // The scene and every object advance to the same time, the slide draws with the objects, and
    // the back buffer is read back.
    EXPECT_TRUE(device->BeginScene());
    scene->Advance(screen, time);
    for (const auto& object : objects) object->Advance(screen, time);
    scene->RenderSlide(screen, objects);
    scene->FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return gpu::test::ReadPicture(*device->GetBackBuffer());
  }

  // The picture alone.
  Picture Plain() {
    // Swapping an empty list in and out draws one frame without the added objects and leaves them
    // in place afterwards.
    std::vector<std::shared_ptr<DS_ABObj>> none;
    std::swap(none, objects);
    Picture plain = Frame(0.0f);
    std::swap(none, objects);
    return plain;
  }

  std::unique_ptr<DS_2D_Light> scene;
  std::vector<std::shared_ptr<DS_ABObj>> objects;
};

bool Differs(Argb a, Argb b) { return !Near(a, b, 1); }

// Pixels are compared by index, so both pictures must have the same size.
int ChangedPixels(const Picture& plain, const Picture& frame) {
  int changed = 0;
  for (std::size_t i = 0; i < plain.pixels.size(); ++i) changed += Differs(plain.pixels[i], frame.pixels[i]) ? 1 : 0;
  return changed;
}

// Fourteen additive sparkles are checked at three times. Every changed pixel must lie inside a
// sprite, more than 20 pixels per sparkle must change, and no channel may drop by more than one.
TEST_F(ParticleRenderTest, SparklesChangeThePictureOnlyInsideTheirSprites) {
  const Picture plain = Plain();
  DS_SparkleConstructor layer;
  layer.count.SetValue(14);
  layer.size.SetValue(24);
  layer.blendMode.SetValue(1);
  layer.fadeSpeed = 0.8f;
  layer.spriteImage.SetValue(kDot);
  DS_SpriteArrayObj& sparkles = Add(layer);
  for (const float time : {0.1f, 0.3f, 0.5f}) {
    SCOPED_TRACE(time);
    const Picture frame = Frame(time);
    int inside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!Differs(plain.At(x, y), frame.At(x, y))) continue;
        ASSERT_TRUE(InsideASprite(sparkles, x, y))
            << "pixel (" << x << ", " << y << ") changed to " << Hex(frame.At(x, y)) << " from " << Hex(plain.At(x, y));
        ++inside;
      }
    }
    EXPECT_GT(inside, 14 * 20) << "every sparkle brightens its centre";
    // Additive: nothing gets darker.
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        // The +1 allows one step of rounding.
        EXPECT_GE(gpu::test::Channel(frame.pixels[i], shift) + 1, gpu::test::Channel(plain.pixels[i], shift));
      }
    }
  }
}

// A layer read from a project whose fade range is stored as NaN (or infinite)
// draws exactly what the same layer with the default range draws: before the
// reader kept the default, sprites turned the whole frame white within seconds.
TEST_F(ParticleRenderTest, ANonFiniteFadeRangeDrawsAsTheDefaultOne) {
  // readBack writes this layer and reads it into a new object through its item header, checking
  // that the reader did not fault.
  DS_SparkleConstructor written;
  written.count.SetValue(30);
  written.size.SetValue(24);
  written.blendMode.SetValue(1);
  written.fadeSpeed = 0.8f;
  written.spriteImage.SetValue(kDot);
  const auto readBack = [](const DS_SparkleConstructor& layer) {
    MemorySink sink;
    DS_IOF_W writer(sink);
    layer.Write(writer);
    const std::vector<std::uint8_t> bytes = sink.Take();
    ResourceBuffer buffer(bytes);
    DS_IOF_ResourceReader reader(buffer);
    auto read = std::make_unique<DS_SparkleConstructor>();
    const ItemHeader header = ReadItemHeader(reader);
    read->ReadItem(reader, header.version);
    EXPECT_FALSE(reader.Fault());
    return read;
  };
  const std::unique_ptr<DS_SparkleConstructor> plain = readBack(written);
  struct Range {
    const char* what;
    float min, max;
  };
  // Both non-finite ranges must be read as the default range, and exactly two lines must be
  // printed to the error stream.
  const Range ranges[] = {
      {"NaN to NaN", std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()},
      {"-infinity to +infinity", -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.what);
    DS_SparkleConstructor odd = written;
    odd.fadeMin = range.min;
    odd.fadeMax = range.max;
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<DS_SparkleConstructor> read = readBack(odd);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read->fadeMin, plain->fadeMin);
    EXPECT_EQ(read->fadeMax, plain->fadeMax);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;

    std::vector<Picture> expected;
    for (const auto* layer : {plain.get(), read.get()}) {
      objects.clear();
      // Resetting the generator before each layer gives both the same random numbers, so their
      // frames can be compared pixel for pixel.
      ResetRandForTests();
      Add(*layer);
      std::vector<Picture> frames;
      // Twelve frames, from 0 to 5.5 seconds in half-second steps.
      for (float time = 0.0f; time < 6.0f; time += 0.5f) frames.push_back(Frame(time));
      // The first pass records the frames drawn with the default range; the second compares
      // against them.
      if (layer == plain.get()) {
        expected = std::move(frames);
        continue;
      }
      for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].pixels, expected[i].pixels) << "frame " << i;
      }
    }
  }
}

// One blending case: the layer's blend mode, whether an overlay picture is set, and a function
// giving the expected centre colour from the picture's colour there.
struct BlendCase {
  const char* what;
  std::int32_t blendMode;
  bool overlay;
  // The colour at the sprite's centre from the picture's colour there.
  Argb (*expected)(gpu::test::Rgba below);
};

// Sprite colour 0x00204080 (red 0x80, green 0x40, blue 0x20) at transparency
// 50: alpha 127.
constexpr float kAlpha = 127.0f / 255.0f;
// The sprite colour as floats, with the alpha from transparency 50.
constexpr gpu::test::Rgba kSprite{128.0f / 255.0f, 64.0f / 255.0f, 32.0f / 255.0f, kAlpha};

// Mixes one colour over another at the sprite's alpha and makes the result opaque. Red 0.5 over
// 0.1 gives 0.5 × 0.498 + 0.1 × 0.502 ≈ 0.30.
gpu::test::Rgba Over(gpu::test::Rgba top, gpu::test::Rgba below) {
  return {top.r * kAlpha + below.r * (1 - kAlpha), top.g * kAlpha + below.g * (1 - kAlpha),
          top.b * kAlpha + below.b * (1 - kAlpha), 1};
}

// Normal mode mixes by alpha, and additive mode adds colour × alpha, capped at 1. With an overlay
// the sprite is mixed normally first. The red overlay is then mixed over it in mode 0, or its red
// is added at alpha in mode 1.
TEST_F(ParticleRenderTest, BlendingFollowsTheLayersBlendModeAndOverlay) {
  const BlendCase cases[] = {
      {"normal: over the picture", 0, false, [](gpu::test::Rgba b) { return gpu::test::Pack(Over(kSprite, b)); }},
      {"additive: added to the picture", 1, false,
       [](gpu::test::Rgba b) {
         return gpu::test::Pack({std::min(1.0f, b.r + kSprite.r * kAlpha), std::min(1.0f, b.g + kSprite.g * kAlpha),
                                 std::min(1.0f, b.b + kSprite.b * kAlpha), 1});
       }},
      {"an overlay in normal blending: its own colour over the sprite", 0, true,
       [](gpu::test::Rgba b) {
         return gpu::test::Pack(Over({1, 0, 0, 1}, Over(kSprite, b)));
       }},
      {"an overlay keeps the sprite itself normal; mode 1 adds the overlay", 1, true,
       [](gpu::test::Rgba b) {
         const gpu::test::Rgba under = Over(kSprite, b);
         return gpu::test::Pack({std::min(1.0f, under.r + kAlpha), under.g, under.b, 1});
       }},
  };
  const Picture plain = Plain();
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    StillParticles layer;
    layer.count.SetValue(1);
    layer.size.SetValue(40);
    layer.spriteImage.SetValue(kSquare);
    layer.color.SetValue(0x00204080);
    layer.transparency.SetValue(50);
    layer.blendMode.SetValue(c.blendMode);
    if (c.overlay) layer.overlayImage.SetValue(kRed);
    DS_SpriteArrayObj& sprite = Add(layer);
    // The single sprite is moved to (128, 60) after the object is made, so the checked centre is
    // known.
    sprite.particles[0].posX = 128;
    sprite.particles[0].posY = 60;
    const Picture frame = Frame(0.1f);
    // Colour only: the target's alpha is blended too, and nothing reads it.
    const Argb expected = c.expected(gpu::test::Unpack(plain.At(128, 60)));
    const Argb actual = frame.At(128, 60) | 0xFF000000;
    EXPECT_TRUE(Near(actual, expected, 3)) << Hex(actual) << " expected " << Hex(expected);
    // A 40-pixel sprite centred at y 60 spans 40 to 80, so y 90 lies outside it.
    EXPECT_EQ(frame.At(128, 90), plain.At(128, 90)) << "below the 40 × 40 sprite";
    // The scene's standing states are back for the next draw.
    EXPECT_EQ(device->GetRenderState(gpu::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device->GetRenderState(gpu::RenderState::DestBlend), static_cast<std::uint32_t>(gpu::Blend::InvSrcAlpha));
    EXPECT_EQ(device->GetTextureStageState(0, gpu::StageState::ColorOp),
              static_cast<std::uint32_t>(gpu::TextureOp::Modulate));
  }
}

// 32,769 sprites need three batches of 16,384: two full ones and one holding a single sprite.
TEST_F(ParticleRenderTest, EveryBatchOfALargeLayerIsDrawn) {
  const Picture plain = Plain();
  StillParticles layer;
  layer.count.SetValue(16384 * 2 + 1);
  layer.size.SetValue(10);
  layer.spriteImage.SetValue(kSquare);
  DS_SpriteArrayObj& sprites = Add(layer);
  ASSERT_EQ(sprites.BatchCount(), 3u);
  // All sprites far outside the picture but the first of each batch, and
  // empty, so that the layer stays within its fill limit.
  for (ParticleRecord& p : sprites.particles) {
    p.posX = -1000.0f;
    // Zero half extents leave the off-picture sprites covering nothing.
    p.halfWidth = p.halfHeight = 0.0f;
  }
  const float places[] = {40.0f, 128.0f, 216.0f};
  for (std::size_t batch = 0; batch < 3; ++batch) {
    // Index batch × 16384 is the first sprite of each batch.
    ParticleRecord& p = sprites.particles[batch * 16384];
    p.posX = places[batch];
    p.posY = 60.0f;
    p.halfWidth = p.halfHeight = 5.0f;
  }
  const Picture frame = Frame(0.1f);
  for (const float x : places) {
    EXPECT_EQ(frame.At(static_cast<int>(x), 60), 0xFFFFFFFFu) << "the sprite of the batch at x " << x;
  }
  // Only the three 10 × 10 squares may change: 300 pixels.
  EXPECT_EQ(ChangedPixels(plain, frame), 3 * 10 * 10);
}

TEST_F(ParticleRenderTest, ALayerAskingForTooMuchDrawsTheSpritesWithinItsFillLimit) {
  const Picture plain = Plain();
  StillParticles layer;
  layer.count.SetValue(193);
  layer.size.SetValue(64);
  layer.spriteImage.SetValue(kSquare);
  DS_SpriteArrayObj& sprites = Add(layer);
  // Sixteen 256 × 192 scenes are 192 sprites of 64 × 64. All are stacked off
  // the picture but the last that fits and the first that does not.
  for (ParticleRecord& p : sprites.particles) p.posX = -1000.0f;
  // Index 191 is the 192nd sprite, the last within the limit, and index 192 is the first beyond
  // it.
  ParticleRecord& lastDrawn = sprites.particles[191];
  lastDrawn.posX = 64.0f;
  lastDrawn.posY = 64.0f;
  ParticleRecord& firstLeft = sprites.particles[192];
  firstLeft.posX = 192.0f;
  firstLeft.posY = 64.0f;
  // While the first sprite is empty, all fit.
  ParticleRecord& first = sprites.particles[0];
  first.halfWidth = first.halfHeight = 0.0f;
  const Picture allFit = Frame(0.1f);
  EXPECT_EQ(sprites.FilledSprites(), 193u);
  EXPECT_EQ(allFit.At(192, 64), 0xFFFFFFFFu);
  // Two 64 × 64 squares show, so 8192 pixels change; the stacked sprites off the picture change
  // none.
  EXPECT_EQ(ChangedPixels(plain, allFit), 2 * 64 * 64);

  // With the first sprite back to 64 × 64 the sprites exceed the limit by one. The last one is
  // dropped, and both the filled count and the printed notice show it.
  first.halfWidth = first.halfHeight = 32.0f;
  ::testing::internal::CaptureStderr();
  const Picture frame = Frame(0.2f);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(sprites.FilledSprites(), 192u);
  EXPECT_EQ(frame.At(64, 64), 0xFFFFFFFFu) << "the last sprite within the limit";
  EXPECT_EQ(frame.At(192, 64), plain.At(192, 64)) << "the first sprite beyond it, still in the buffer";
  EXPECT_EQ(ChangedPixels(plain, frame), 64 * 64);
  EXPECT_NE(printed.find("192 of 193 drawn"), std::string::npos) << printed;
}

// An empty layer and a layer whose picture the store does not hold must both leave every pixel as
// it was.
TEST_F(ParticleRenderTest, LayersWithoutSpritesOrPictureDrawNothing) {
  const Picture plain = Plain();
  StillParticles none;
  none.count.SetValue(0);
  none.spriteImage.SetValue(kSquare);
  Add(none);
  StillParticles missing;
  missing.count.SetValue(5);
  missing.size.SetValue(30);
  // A path that is absent from the store.
  missing.spriteImage.SetValue(FileLinkKey{u"C:\\gone.png", 9});
  Add(missing);
  EXPECT_EQ(ChangedPixels(plain, Frame(0.1f)), 0);
}

// A family's name, used also for the saved PNG, with a function that makes its layer.
struct FamilyPicture {
  const char* name;
  std::unique_ptr<DS_ParticleSystemCtrl> (*make)();
};

std::unique_ptr<DS_ParticleSystemCtrl> Sparkles() {
  auto layer = std::make_unique<DS_SparkleConstructor>();
  layer->count.SetValue(60);
  layer->size.SetValue(18);
  layer->sizeMin = 0.4f;
  layer->blendMode.SetValue(1);
  layer->fadeSpeed = 1.2f;
  layer->viewY1 = 0.7f;  // over the sky only
  layer->spriteImage.SetValue(kDot);
  return layer;
}

// Motes flowing at 20° with speed 40, with turbulence and wobble, over the middle 80% of the
// width.
std::unique_ptr<DS_ParticleSystemCtrl> Motes() {
  auto layer = std::make_unique<DS_FlowConstructor>();
  layer->count.SetValue(80);
  layer->size.SetValue(10);
  layer->sizeMin = 0.5f;
  layer->direction.SetValue(20);
  layer->flowSpeed = 40.0f;
  layer->turbulence.SetValue(10);
  layer->wobbleRate.SetValue(4);
  layer->viewX0 = 0.1f;
  layer->viewX1 = 0.9f;
  layer->spriteImage.SetValue(kMote);
  return layer;
}

// Rain streaks at 285° with a flow speed of 400 and fades between 0.3 and the default top.
std::unique_ptr<DS_ParticleSystemCtrl> Rain() {
  auto layer = std::make_unique<DS_RainConstructor>();
  layer->count.SetValue(90);
  layer->size.SetValue(24);
  layer->flowSpeed = 400.0f;
  layer->direction.SetValue(285);
  layer->fadeSpeed = 0.7f;
  layer->fadeMin = 0.3f;
  layer->spriteImage.SetValue(kStreak);
  return layer;
}

TEST_F(ParticleRenderTest, EachFamilyDrawsAPicture) {
  const FamilyPicture families[] = {{"sparkles", Sparkles}, {"flow", Motes}, {"rain", Rain}};
  const Picture plain = Plain();
  for (const FamilyPicture& family : families) {
    SCOPED_TRACE(family.name);
    objects.clear();
    const std::unique_ptr<DS_ParticleSystemCtrl> layer = family.make();
    DS_SpriteArrayObj& sprites = Add(*layer);
    Picture frame;
    // 45 frames in 1/30-second steps, keeping the last one at 1.5 seconds.
    for (int i = 1; i <= 45; ++i) frame = Frame(static_cast<float>(i) / 30.0f);
    // More than 200 changed pixels show that the family drew something visible.
    EXPECT_GT(ChangedPixels(plain, frame), 200);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Differs(plain.At(x, y), frame.At(x, y))) {
          ASSERT_TRUE(InsideASprite(sprites, x, y)) << x << ", " << y;
        }
      }
    }
    // Saved under the family's name at a relative path.
    EXPECT_TRUE(gpu::test::WritePng(frame, std::string(family.name) + ".png"));
  }
}

}  // namespace
}  // namespace tl::test
