// The lake scene: its stored forms, the lake's geometry, tints and bump
// matrix, the settings held within bounds, and whole frames on a headless
// device: the mirrored picture, its ripples and the tints over it.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "platform/image/dds_encode.h"
#include "scenes/fake_lake_2d.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

using gpu::test::Channel;

const Guid kRipples = *GuidFromString(u"{5C0FFEE0-1A2B-4C3D-8E9F-00112233AA01}");

TEST(LakeStoredForm, WrittenAndReadBackByteForByteAndCutAnywhereWithoutHarm) {
  FakeLake2D scene;
  scene.tiling.SetValue(300);
  scene.speed.SetValue(20);
  scene.horizon.SetValue(40);
  scene.waveStrength.SetValue(70);
  scene.tintStrength.SetValue(90);
  scene.tintFalloff.SetValue(30);
  scene.normalAmplitude.SetValue(11);
  scene.bandHeight.SetValue(12);
  scene.reflectionSize.SetValue(-3);
  scene.tintColor.SetValue(0x00112233);
  scene.bumpId = kRipples;
  scene.bumpName = u"ripples.dds";
  scene.bumpFlag = false;
  scene.PictureLink().SetValue(FileLinkKey{u"lake.png", 2});
  const Bytes bytes = Written(scene);
  bool fault = true;
  const auto read = ReadStored<FakeLake2D>(bytes, &fault);
  EXPECT_FALSE(fault);
  EXPECT_FLOAT_EQ(read->tiling.Derived(), 3.0f) << "applied: the derived value follows";
  EXPECT_FLOAT_EQ(read->speed.Derived(), 0.4f);
  EXPECT_FLOAT_EQ(read->horizon.Derived(), 0.3f);
  EXPECT_FLOAT_EQ(read->tintStrength.Derived(), 0.72f);
  EXPECT_EQ(read->bandHeight.Value(), 12u);
  EXPECT_EQ(read->reflectionSize.Value(), -3) << "kept as stored, bounded only where used";
  EXPECT_EQ(read->tintColor.Value(), 0x00112233u);
  EXPECT_EQ(read->bumpId, kRipples);
  EXPECT_EQ(read->bumpName, u"ripples.dds");
  EXPECT_FALSE(static_cast<bool>(read->bumpFlag));
  EXPECT_EQ(read->PictureLink().Value(), (FileLinkKey{u"lake.png", 2}));
  EXPECT_EQ(Written(*read), bytes);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    bool cutFault = false;
    ReadStored<FakeLake2D>(std::span(bytes).first(length), &cutFault);
    ASSERT_TRUE(cutFault) << "cut at " << length;
  }
}

TEST(LakeStoredForm, VersionOneKeepsEveryDefaultButTheBumpPicturesKey) {
  MemorySink sink;
  DS_IOF_W w(sink);
  WriteItemHeader(w, FakeLake2D::kClassName, 1);
  WriteGuid(w, kRipples);
  w.WriteString(u"old ripples");
  w.WriteBool(false);
  DS_2D_Light plain;
  plain.Write(w);
  bool fault = true;
  const auto read = ReadStored<FakeLake2D>(sink.Take(), &fault);
  EXPECT_FALSE(fault);
  const FakeLake2D defaults;
  EXPECT_EQ(read->bumpId, kRipples);
  EXPECT_EQ(read->bumpName, u"old ripples");
  EXPECT_FALSE(static_cast<bool>(read->bumpFlag));
  EXPECT_EQ(read->tiling.Value(), 100u);
  EXPECT_EQ(read->speed.Value(), 50u);
  EXPECT_EQ(read->horizon.Value(), 25u);
  EXPECT_EQ(read->tintStrength.Value(), 31u);
  EXPECT_EQ(read->tintFalloff.Value(), 58u);
  EXPECT_EQ(read->normalAmplitude.Value(), 25u);
  EXPECT_EQ(read->bandHeight.Value(), 7u);
  EXPECT_EQ(read->reflectionSize.Value(), 1);
  EXPECT_EQ(read->tintColor.Value(), 0x00408000u);
  EXPECT_NE(defaults.bumpId, kRipples);
}

// The lake quad's corners (bottom-left, top-left, bottom-right, top-right as
// the tint quad holds them) and the mirrored rows, for a W × H picture.
TEST(LakeShape, TheLakeMirrorsTheBandAboveTheHorizon) {
  struct Case {
    std::uint32_t horizonSetting;
    float width, height;
    float horizon, vHorizon, vBottom, bandTop;
  };
  for (const Case& c : {Case{25, 1600, 1200, 750, 0.625f, 0.25f, 743},  // the default: s = 0.375
                        Case{0, 1600, 1200, 600, 0.5f, 0.0f, 593},      // the lower half mirrors the upper
                        Case{50, 800, 600, 450, 0.75f, 0.5f, 443}}) {
    SCOPED_TRACE("horizon setting " + std::to_string(c.horizonSetting));
    FakeLake2D scene;
    scene.horizon.SetValue(c.horizonSetting);
    const LakeShape shape = ShapeLake(c.width, c.height, scene.Split(), scene.LookFromSettings());
    EXPECT_FLOAT_EQ(shape.horizon, c.horizon);
    EXPECT_FLOAT_EQ(shape.bandHeight, 7);
    // Mesh: top-left, bottom-left, bottom-right, top-left, bottom-right, top-right.
    const auto& m = shape.mesh;
    EXPECT_FLOAT_EQ(m[0].y, c.horizon);
    EXPECT_FLOAT_EQ(m[1].y, c.height);
    EXPECT_FLOAT_EQ(m[2].x, c.width);
    EXPECT_FLOAT_EQ(m[0].v1, c.vHorizon);
    EXPECT_FLOAT_EQ(m[5].v1, c.vHorizon);
    EXPECT_FLOAT_EQ(m[1].v1, c.vBottom);
    EXPECT_FLOAT_EQ(m[2].v1, c.vBottom);
    EXPECT_FLOAT_EQ(m[2].u1, 1);
    EXPECT_FLOAT_EQ(m[1].u1, 0);
    // The bump pair: 0.01 at the top-left, the tiling at the far edges.
    EXPECT_FLOAT_EQ(m[0].u0, 0.01f);
    EXPECT_FLOAT_EQ(m[0].v0, 0.01f);
    EXPECT_FLOAT_EQ(m[2].u0, 1.0f);
    EXPECT_FLOAT_EQ(m[2].v0, 1.0f);
    EXPECT_EQ(m[3].y, m[0].y);
    EXPECT_EQ(m[4].x, m[2].x);
    EXPECT_FLOAT_EQ(shape.tint[0].y, c.height);
    EXPECT_FLOAT_EQ(shape.tint[1].y, c.horizon);
    EXPECT_FLOAT_EQ(shape.band[0].y, c.bandTop);
    EXPECT_FLOAT_EQ(shape.band[1].y, c.horizon);
  }
}

TEST(LakeShape, DefaultTintFadesFromTheNearEdgeToNothingAboveTheHorizon) {
  FakeLake2D scene;
  const LakeShape shape = ShapeLake(1600, 1200, scene.Split(), scene.LookFromSettings());
  // trunc(255 × 0.248) = 63 near, trunc(255 × 0.10416) = 26 at the horizon;
  // the colour is red 0, green 128, blue 64.
  EXPECT_EQ(shape.tint[0].color, 0x3F008040u);
  EXPECT_EQ(shape.tint[1].color, 0x1A008040u);
  EXPECT_EQ(shape.tint[2].color, 0x3F008040u);
  EXPECT_EQ(shape.tint[3].color, 0x1A008040u);
  EXPECT_EQ(shape.band[0].color, 0x00008040u);
  EXPECT_EQ(shape.band[1].color, 0x1A008040u);
}

// Settings that would give a lake of no height (or one above the picture's
// bottom), an opacity whose byte wraps, or a reflection of 2^value rows
// without end are held within bounds.
TEST(LakeBounds, HorizonTintAndReflectionSizeStayWithinBounds) {
  struct HorizonCase {
    std::uint32_t setting;
    float split;
  };
  for (const HorizonCase& c :
       {HorizonCase{99, 0.005f}, HorizonCase{100, 0.005f}, HorizonCase{150, 0.005f}, HorizonCase{UINT_MAX, 0.005f}}) {
    SCOPED_TRACE("horizon " + std::to_string(c.setting));
    FakeLake2D scene;
    scene.horizon.SetValue(c.setting);
    EXPECT_NEAR(scene.Split(), c.split, 1e-6f);
    const LakeShape shape = ShapeLake(1600, 1200, scene.Split(), scene.LookFromSettings());
    EXPECT_LT(shape.horizon, 1200) << "a lake of some height";
    EXPECT_GT(shape.horizon, 1190);
    EXPECT_TRUE(std::isfinite(shape.bandHeight));
    EXPECT_FLOAT_EQ(shape.bandHeight, 7);
    EXPECT_GE(shape.mesh[1].v1, 0.98f) << "the mirror stays the right way up";
  }
  struct TintCase {
    std::uint32_t strength, falloff;
    std::uint32_t nearAlpha, horizonAlpha;
  };
  for (const TintCase& c : {TintCase{125, 0, 255, 255}, TintCase{126, 0, 255, 255}, TintCase{200, 50, 255, 127},
                            TintCase{UINT_MAX, 0, 255, 255}, TintCase{100, 150, 204, 0}}) {
    SCOPED_TRACE("tint " + std::to_string(c.strength) + " falloff " + std::to_string(c.falloff));
    FakeLake2D scene;
    scene.tintStrength.SetValue(c.strength);
    scene.tintFalloff.SetValue(c.falloff);
    const LakeLook look = scene.LookFromSettings();
    EXPECT_EQ(look.tintNear >> 24, c.nearAlpha);
    EXPECT_EQ(look.tintHorizon >> 24, c.horizonAlpha);
  }
  struct ReflectionCase {
    std::int32_t setting;
    std::uint32_t edge;
  };
  for (const ReflectionCase& c :
       {ReflectionCase{0, 128}, ReflectionCase{1, 256}, ReflectionCase{2, 512}, ReflectionCase{4, 2048},
        ReflectionCase{5, 2048}, ReflectionCase{31, 2048}, ReflectionCase{INT_MAX, 2048}, ReflectionCase{-1, 128},
        ReflectionCase{INT_MIN, 128}}) {
    SCOPED_TRACE("reflection size " + std::to_string(c.setting));
    FakeLake2D scene;
    scene.reflectionSize.SetValue(c.setting);
    EXPECT_EQ(scene.ReflectionEdge(), c.edge);
  }
}

TEST(LakeBumpMatrix, TurnsAtFourAndAHalfRadiansAUnitOfPhase) {
  for (const float phase : {0.0f, 0.25f, 1.0f, 10.0f}) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const std::array<float, 4> m = LakeBumpMatrix(phase);
    const double g = 4.5 * phase;
    EXPECT_NEAR(m[0], 0.04 * std::cos(g), 1e-5);
    EXPECT_NEAR(m[1], -0.04 * std::sin(g), 1e-5);
    EXPECT_NEAR(m[2], 0.04 * std::sin(g), 1e-5);
    EXPECT_NEAR(m[3], 0.04 * std::cos(g), 1e-5);
  }
}

// A V8U8 bump map of side × side texels of rough noise, as a DDS file.
Bytes RipplesDds(std::uint32_t side) {
  DecodedImage bump;
  bump.fileType = ImageFileType::Dds;
  bump.format = PixelFormat::V8U8;
  bump.width = bump.height = side;
  bump.pitch = side * 2;
  bump.frames.resize(1);
  std::uint32_t seed = 12345;
  for (std::uint32_t i = 0; i < side * side * 2; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bump.frames[0].pixels.push_back(static_cast<std::uint8_t>(seed >> 24));
  }
  return *EncodeBumpDds(bump);
}

// A 128 × 96 picture stretched over a back buffer of its size: horizon at
// row 60, the lake over rows 60 to 96 mirroring rows 24 to 60, the band
// over rows 53 to 60.
class LakeScene : public SceneDeviceTest {
 protected:
  static constexpr FileLinkKey Picture() { return FileLinkKey{u"lake.png", 1}; }
  static constexpr float kHorizon = 60, kBandTop = 53;

  void UsePicture(const std::function<Argb(std::uint32_t, std::uint32_t)>& colorAt,
                  const std::vector<StoredGuidPicture>& guidPictures = {}) {
    UseStore(StoreWithPictures({{Picture(), PngOf(kWidth, kHeight, colorAt)}}, guidPictures));
  }

  void Prepare(FakeLake2D& scene) {
    scene.PictureLink().SetValue(Picture());
    scene.Camera().motion.SetValue(0);
    scene.bumpId = kRipples;
    scene.SetPicturePosition(screen, kPositionStretch);
    scene.CreateDeviceResources(screen);
    scene.Resize(screen, 1, 1);
    scene.Resize(screen, kWidth, kHeight);
    scene.ArmCamera();
    scene.RestoreDeviceResources(screen);
  }

  gpu::test::Picture Frame(FakeLake2D& scene, float time) {
    scene.Advance(screen, time);
    EXPECT_TRUE(device->BeginScene());
    scene.RenderSlide(screen, {});
    EXPECT_FALSE(scene.Targets().IsBegun()) << "a lake frame never switches targets";
    scene.FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return BackBuffer();
  }
};

// Stripes of 12 rows, each its own red, so that a row's colour says which
// picture row it shows.
Argb Stripes(std::uint32_t /*x*/, std::uint32_t y) { return 0xFF000000u | (30 * (y / 12) + 20) << 16 | 0x4060u; }

// Without ripples the lake is the picture mirrored at the horizon: row y
// shows picture row 60 − (y − 60) (v from 0.625 at the horizon to 0.25).
// The reflection is the picture resampled, so rows next to a stripe's edge
// blend; they are left out.
TEST_F(LakeScene, WithoutRipplesTheLakeIsTheMirroredPicture) {
  struct Case {
    const char* name;
    std::vector<StoredGuidPicture> bump;
  };
  // A colour picture under the bump id is no bump map: the lake is as without one.
  for (const Case& c :
       {Case{"no bump picture", {}},
        Case{"a colour picture as bump", {{kRipples, PngOf(8, 8, [](auto, auto) { return 0xFF808080u; })}}}}) {
    SCOPED_TRACE(c.name);
    UsePicture(Stripes, c.bump);
    FakeLake2D scene;
    scene.tintStrength.SetValue(0);
    Prepare(scene);
    EXPECT_EQ(scene.BumpTexture(), nullptr);
    ASSERT_NE(scene.ReflectionTexture(), nullptr);
    EXPECT_EQ(scene.ReflectionTexture()->LevelDesc(0).width, 256) << "reflection size 1";
    EXPECT_EQ(scene.ReflectionTexture()->LevelDesc(0).height, 256);
    const gpu::test::Picture frame = Frame(scene, 1.0f);
    int checked = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Pixel centres are at whole coordinates.
      const auto row = static_cast<float>(y);
      const float shown = row < kHorizon ? row : 2 * kHorizon - row;
      const float inStripe = std::fmod(shown, 12.0f);
      if (inStripe < 2.0f || inStripe > 10.0f) continue;
      const Argb want = Stripes(0, static_cast<std::uint32_t>(shown));
      for (const int x : {3, 64, 120}) {
        ASSERT_TRUE(gpu::test::Near(frame.At(x, y), want, 3))
            << "row " << y << " shows " << gpu::test::Hex(frame.At(x, y)) << ", not " << gpu::test::Hex(want);
        ++checked;
      }
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(misuses.empty()) << misuses.front();
  }
}

// The tints over a plain picture, frame after frame: Gouraud alpha from 26
// at the horizon to 63 at the near edge (36 rows), and from 0 to 26 over the
// band's 7 rows above the horizon; nothing above the band.
TEST_F(LakeScene, TintsDarkenTheRippledLakeFrameAfterFrame) {
  constexpr Argb kPlain = 0xFF506070;
  UsePicture([](auto, auto) { return kPlain; }, {{kRipples, RipplesDds(64)}});
  FakeLake2D scene;
  Prepare(scene);
  ASSERT_NE(scene.BumpTexture(), nullptr) << "the DDS of V8U8";
  const gpu::test::Rgba tint = gpu::test::Unpack(0xFF008040);
  const gpu::test::Rgba plain = gpu::test::Unpack(kPlain);
  for (const float time : {0.1f, 0.3f}) {
    SCOPED_TRACE("time " + std::to_string(time));
    const gpu::test::Picture frame = Frame(scene, time);
    for (int y = 0; y < kHeight; ++y) {
      const auto row = static_cast<float>(y);
      float alpha = 0;
      if (row >= kHorizon) {
        alpha = (26 + 37 * (row - kHorizon) / (kHeight - kHorizon)) / 255;
      } else if (row >= kBandTop) {
        alpha = 26 * (row - kBandTop) / (kHorizon - kBandTop) / 255;
      }
      const Argb want =
          gpu::test::FromFloats(tint.r * alpha + plain.r * (1 - alpha), tint.g * alpha + plain.g * (1 - alpha),
                                tint.b * alpha + plain.b * (1 - alpha), 1);
      for (const int x : {0, 40, 127}) {
        ASSERT_TRUE(gpu::test::Near(frame.At(x, y) | 0xFF000000u, want, 2))
            << "at " << x << ", " << y << ": " << gpu::test::Hex(frame.At(x, y)) << ", not " << gpu::test::Hex(want);
      }
    }
  }
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

// With the ripples the mirrored stripes waver, and differently as the bump
// matrix turns; the picture above the band stays as it is.
TEST_F(LakeScene, RipplesMoveTheReflectionAsTheBumpMatrixTurns) {
  UsePicture(Stripes, {{kRipples, RipplesDds(64)}});
  FakeLake2D scene;
  scene.tintStrength.SetValue(0);
  Prepare(scene);
  ASSERT_NE(scene.BumpTexture(), nullptr);
  const gpu::test::Picture first = Frame(scene, 0.1f);
  const gpu::test::Picture later = Frame(scene, 0.3f);
  gpu::test::WritePng(later, "lake_ripples.png");
  int changedInLake = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool moved = !gpu::test::Near(first.At(x, y), later.At(x, y), 4);
      if (static_cast<float>(y) + 0.5f < kHorizon) {
        ASSERT_FALSE(moved) << "above the lake at " << x << ", " << y;
        // Pixel centres are at whole coordinates: a row on a stripe's edge blends two.
        if (y % 12 != 0) {
          ASSERT_TRUE(gpu::test::Near(first.At(x, y), Stripes(0, static_cast<std::uint32_t>(y)), 3)) << x << ", " << y;
        }
      } else if (moved) {
        ++changedInLake;
      }
    }
  }
  EXPECT_GT(changedInLake, 200) << "of " << kWidth * (kHeight - 60) << " lake pixels";
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

// A picture change rebuilds the reflection and the lake for the new size.
TEST_F(LakeScene, APictureChangeRebuildsTheReflectionAndTheLake) {
  const FileLinkKey tall{u"tall.png", 2};
  UseStore(StoreWithPictures(
      {{Picture(), PngOf(kWidth, kHeight, Stripes)}, {tall, PngOf(40, 200, [](auto, auto) { return 0xFF102030u; })}}));
  FakeLake2D scene;
  scene.reflectionSize.SetValue(0);
  Prepare(scene);
  EXPECT_FLOAT_EQ(scene.Shape().horizon, 60);
  scene.reflectionSize.SetValue(2);  // takes effect only when prepared again
  scene.PictureLink().SetValue(tall);
  EXPECT_FLOAT_EQ(scene.Shape().horizon, 125);
  EXPECT_FLOAT_EQ(scene.Shape().mesh[2].x, 40);
  ASSERT_NE(scene.ReflectionTexture(), nullptr);
  EXPECT_EQ(scene.ReflectionTexture()->LevelDesc(0).width, 128);
  std::vector<std::byte> texels = scene.ReflectionTexture()->GetSurfaceLevel(0)->ReadBack();
  ASSERT_GE(texels.size(), 4u);
  EXPECT_EQ(std::to_integer<int>(texels[2]), 0x10) << "red of the new picture";
}

}  // namespace
}  // namespace tl::test
