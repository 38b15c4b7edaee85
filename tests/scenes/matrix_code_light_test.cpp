// The matrix-code scene: its stored forms, its sprites in chunks, the
// brightness map, the three display modes, the glyphs' place under the fit,
// fill and camera, and whole frames with the stock glyph strip on a headless
// device.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "platform/crt/rand.h"
#include "platform/gpu/headless.h"
#include "platform/math/vector.h"
#include "scenes/matrix_code_light.h"
#include "tests/gpu/draw_check_support.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

TEST(MatrixCodeStoredForm, WrittenAndReadBackByteForByteAndCutAnywhereWithoutHarm) {
  DS_MatrixCodeLight scene;
  scene.cellSize.SetValue(12);
  scene.density.SetValue(70);
  scene.spinnerCount.SetValue(0);
  scene.glowOn.SetValue(1);
  scene.displayMode.SetValue(1);
  scene.insertMode.SetValue(0);
  scene.glyphColor.SetValue(0x0040FF40);
  scene.brightColor.SetValue(0x00E0FFE0);
  scene.transparency.SetValue(30);
  scene.glyphPicture.SetValue(FileLinkKey{u"glyphs.png", 9});
  scene.PictureLink().SetValue(FileLinkKey{u"city.png", 3});
  const Bytes bytes = Written(scene);
  bool fault = true;
  const auto read = ReadStored<DS_MatrixCodeLight>(bytes, &fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(read->cellSize.Value(), 12u);
  EXPECT_EQ(read->density.Value(), 70u);
  EXPECT_EQ(read->spinnerCount.Value(), 0u);
  EXPECT_EQ(read->glowOn.Value(), 1);
  EXPECT_EQ(read->displayMode.Value(), 1);
  EXPECT_EQ(read->insertMode.Value(), 0);
  EXPECT_EQ(read->glyphColor.Value(), 0x0040FF40u);
  EXPECT_EQ(read->brightColor.Value(), 0x00E0FFE0u);
  EXPECT_FLOAT_EQ(read->transparency.Derived(), 0.7f) << "applied: the alpha factor follows";
  EXPECT_EQ(read->glyphPicture.Value(), (FileLinkKey{u"glyphs.png", 9}));
  EXPECT_EQ(read->PictureLink().Value(), (FileLinkKey{u"city.png", 3}));
  EXPECT_EQ(Written(*read), bytes);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    bool cutFault = false;
    ReadStored<DS_MatrixCodeLight>(std::span(bytes).first(length), &cutFault);
    ASSERT_TRUE(cutFault) << "cut at " << length;
  }
}

TEST(MatrixCodeStoredForm, VersionOneHasNoGlyphPictureAndKeepsTheStockStrip) {
  MemorySink sink;
  DS_IOF_W w(sink);
  WriteItemHeader(w, DS_MatrixCodeLight::kClassName, 1);
  for (std::uint32_t value : {8u, 40u, 5u}) w.WriteUInt(value);
  for (std::int32_t value : {0, 2, 1}) w.WriteInt(value);
  w.WriteULong(0x0000FF00);
  w.WriteULong(0x00FFFFFF);
  w.WriteUInt(10);
  DS_2D_Light plain;
  plain.Write(w);
  bool fault = true;
  const auto read = ReadStored<DS_MatrixCodeLight>(sink.Take(), &fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(read->cellSize.Value(), 8u);
  EXPECT_EQ(read->displayMode.Value(), 2);
  EXPECT_FLOAT_EQ(read->transparency.Derived(), 0.9f);
  EXPECT_EQ(read->glyphPicture.Value(), (FileLinkKey{u"shelfpack.dll", 40}));
}

TEST(MatrixCodeStoredForm, Defaults) {
  const DS_MatrixCodeLight scene;
  EXPECT_EQ(scene.cellSize.Value(), 16u);
  EXPECT_EQ(scene.density.Value(), 20u);
  EXPECT_EQ(scene.spinnerCount.Value(), 50u);
  EXPECT_EQ(scene.insertMode.Value(), 2);
  EXPECT_FLOAT_EQ(scene.transparency.Derived(), 1.0f);
}

// The glyph strip of the pixel tests: 4 × 8, n = 8 ÷ 4 + 2 = 4 bands of two
// rows, each one colour, so a one-pixel sprite reads its band's colour exactly.
constexpr int kBands = 4;
constexpr gpu::Argb kBandColors[kBands] = {0xFFFFFFFF, 0xC080FF40, 0x80FF8000, 0x4020A0FF};

Bytes StripPng() {
  return PngOf(4, 2 * kBands, [](std::uint32_t, std::uint32_t y) { return kBandColors[y / 2]; });
}

// A headless screen of the given size with a store holding the scene's
// picture and the test strip, and the build's stock module.
class MatrixCodeScene : public ::testing::Test {
 protected:
  void Open(int width, int height, const Bytes& picture, const Bytes& strip = StripPng()) {
    auto made = gpu::CreateHeadlessDevice(width, height);
    if (!made) GTEST_SKIP() << "no headless OpenGL device: " << made.error();
    device = std::move(*made);
    device->SetMisuseHandler([this](std::string_view message) { misuses.emplace_back(message); });
    screen.device = device.get();
    adaptor = std::make_unique<GpuDocResDevice>(*device);
    const Bytes storeBytes = StoreWithPictures({{kPicture, picture}, {kStrip, strip}});
    ResourceBuffer buffer(storeBytes);
    DS_IOF_ResourceReader reader(buffer);
    ModuleSource modules;
    modules.folders = {std::filesystem::path(TL_SHELFPACK).parent_path()};
    store = DS_DocResManager::Read(reader, *adaptor, std::move(modules),
                                   [this](const std::string& message) { diagnostics.push_back(message); });
    screen.store = store.get();
    backWidth = width;
    backHeight = height;
  }

  void TearDown() override {
    scene.reset();
    screen.store = nullptr;
  }

  // The scene prepared and activated as the slide show does.
  void Prepare(std::int32_t position = kPositionStretch) {
    ResetRandForTests();
    scene->PictureLink().SetValue(kPicture);
    scene->SetPicturePosition(screen, position);
    scene->CreateDeviceResources(screen);
    scene->Resize(screen, 1, 1);
    scene->Resize(screen, static_cast<std::uint32_t>(backWidth), static_cast<std::uint32_t>(backHeight));
    scene->ArmCamera();
    scene->RestoreDeviceResources(screen);
  }

  // Keeps every feeder from writing: each feeds "below the grid" for ever.
  void StopFeeders() {
    for (GlyphFeeder& feeder : scene->Rain().Feeders())
      feeder = {1 << 30, 0, static_cast<std::int32_t>(scene->Rain().Height())};
  }

  gpu::test::Picture Frame(float time, std::optional<gpu::Argb> clearFirst = std::nullopt) {
    EXPECT_TRUE(device->BeginScene());
    if (clearFirst) device->Clear(gpu::ClearFlags::Target, *clearFirst, 1.0f);
    scene->Advance(screen, time);
    scene->RenderSlide(screen, {});
    scene->FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return gpu::test::ReadPicture(*device->GetBackBuffer());
  }

  static inline const FileLinkKey kPicture{u"scene.png", 1};
  static inline const FileLinkKey kStrip{u"glyphs.png", 2};
  ScreenContext screen;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<GpuDocResDevice> adaptor;
  std::unique_ptr<DS_DocResManager> store;
  std::unique_ptr<DS_MatrixCodeLight> scene = std::make_unique<DS_MatrixCodeLight>();
  std::vector<std::string> misuses;
  std::vector<std::string> diagnostics;
  int backWidth = 0, backHeight = 0;
};

Bytes Uniform(std::uint32_t width, std::uint32_t height, gpu::Argb color) {
  return PngOf(width, height, [&](std::uint32_t, std::uint32_t) { return color; });
}

TEST_F(MatrixCodeScene, OneSpriteACellInChunksOfAtMost16383) {
  struct Case {
    std::uint32_t width, height, cell, sprites, chunks;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1600, 900, 16, 5757, 1},    // 101 × 57
           {128, 128, 1, 16641, 2},     // 129 × 129: 16,383 and 258
           {128, 128, 0, 16641, 2},     // cell size 0 is taken as 1
           {1600, 900, 1, 90626, 6},    // bounded: cell 4 (401 × 226), not 1601 × 901
       }) {
    Open(128, 96, Uniform(c.width, c.height, 0xFF203040));
    if (IsSkipped()) return;
    scene = std::make_unique<DS_MatrixCodeLight>();
    scene->cellSize.SetValue(c.cell);
    Prepare();
    EXPECT_EQ(scene->SpriteCount(), c.sprites) << c.width << " x " << c.height << " cell " << c.cell;
    EXPECT_EQ(scene->ChunkCount(), c.chunks);
    for (std::uint32_t i = 0; i < scene->ChunkCount(); ++i) {
      const std::size_t sprites = scene->ChunkVertices(i)->Size() / (4 * sizeof(DX_V::TLCT));
      EXPECT_LE(sprites, kMaxSpritesPerGlyphChunk);
    }
  }
}

// The largest chunk drawn: a 128 × 128 picture at cell size 1 on a 256 × 256
// screen makes every cell a glyph sprite of 2 × 2 pixels, 16,641 of them in
// two chunks. Cell (c, r) holds glyph (c + r) mod 4 + 1; every fifth glows
// (the bright colour), every seventh fades (half alpha); all of it over the
// picture. Pixel (2c + 1, 2r + 1) samples the middle of the sprite, so it
// reads its band's colour exactly.
TEST_F(MatrixCodeScene, EveryCellIsOneGlyphAcrossBothChunks) {
  constexpr gpu::Argb kPictureColor = 0xFF304860;
  Open(256, 256, Uniform(128, 128, kPictureColor));
  if (IsSkipped()) return;
  scene->cellSize.SetValue(1);
  scene->spinnerCount.SetValue(0);
  scene->glyphColor.SetValue(0x0040E060);  // 0x00BBGGRR
  scene->brightColor.SetValue(0x00F0FFC0);
  scene->transparency.SetValue(20);  // alpha 0.8
  scene->glyphPicture.SetValue(kStrip);
  Prepare();
  ASSERT_EQ(scene->ChunkCount(), 2u);
  const std::uint32_t gw = scene->Rain().Width();
  ASSERT_EQ(gw, 129u);
  for (std::uint32_t r = 0; r < scene->Rain().Height(); ++r)
    for (std::uint32_t c = 0; c < gw; ++c) {
      const std::uint32_t i = r * gw + c;
      const auto glow = static_cast<std::int8_t>(i % 5 == 0 ? 3 : i % 7 == 0 ? -2 : 0);
      scene->Rain().At(c, r) = {static_cast<std::uint8_t>((c + r) % kBands + 1), glow, false, false};
    }
  StopFeeders();
  const gpu::test::Picture shown = Frame(0.5f);
  EXPECT_EQ(scene->DrawnSprites(), 16641u);
  gpu::test::WritePng(shown, "matrix_code_every_cell.png");

  using namespace gpu::test;
  const int checked = ExpectPixels(
      shown,
      [&](int x, int y) -> std::optional<Argb> {
        if (x % 2 == 0 || y % 2 == 0) return std::nullopt;
        const auto c = static_cast<std::uint32_t>(x / 2), r = static_cast<std::uint32_t>(y / 2);
        const std::uint32_t i = r * gw + c;
        const bool bright = i % 5 == 0, fading = !bright && i % 7 == 0;
        const float alpha = fading ? 0.4f : 0.8f;
        const Argb rgb = bright ? 0xC0FFF0u : 0x60E040u;  // as 0xRRGGBB
        const Argb vertex = static_cast<Argb>(alpha * 255.0f) << 24 | rgb;
        const Argb band = kBandColors[(c + r) % kBands];
        return Pack(BlendOver(Mul(Unpack(band), Unpack(vertex)), Unpack(kPictureColor)));
      },
      2);
  EXPECT_EQ(checked, 128 * 128);
  EXPECT_TRUE(misuses.empty());
}

// The brightness map: the picture drawn into a 256 × 256 target and read
// back; each texel 0.299 r + 0.587 g + 0.114 b.
TEST_F(MatrixCodeScene, ReadsThePictureBrightnessBackFromA256Target) {
  const std::vector<gpu::Argb> colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                         0xFF000000, 0xFF804020, 0xFF20C060, 0xFF6040A0};  // 4 × 2
  Open(128, 96, PngOf(4, 2, [&](std::uint32_t x, std::uint32_t y) { return colors[y * 4 + x]; }));
  if (IsSkipped()) return;
  scene->displayMode.SetValue(1);
  Prepare();
  EXPECT_TRUE(scene->BrightnessMap().empty()) << "made in the first frame that needs it";
  Frame(0.1f);
  const std::vector<float>& map = scene->BrightnessMap();
  ASSERT_EQ(map.size(), 256u * 256u);
  auto luma = [](gpu::Argb c) {
    return (0.299f * static_cast<float>(c >> 16 & 0xFF) + 0.587f * static_cast<float>(c >> 8 & 0xFF) +
            0.114f * static_cast<float>(c & 0xFF)) /
           255;
  };
  // Texel (i, j)'s centre lies at (64i + 32, 128j + 64).
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(map[static_cast<std::size_t>((128 * j + 64) * 256 + 64 * i + 32)],
                  luma(colors[static_cast<std::size_t>(j * 4 + i)]),
                  1.0f / 255)
          << "texel " << i << ", " << j;
  EXPECT_TRUE(misuses.empty());
}

// Display modes with no glyph on the grid: 0 the picture, 1 cleared to
// transparent black, any other value leaves the target as it was.
TEST_F(MatrixCodeScene, DisplayModesPaintClearOrLeaveTheTarget) {
  constexpr gpu::Argb kPictureColor = 0xFF5080A0, kBefore = 0xFF123456;
  Open(64, 48, Uniform(64, 48, kPictureColor));
  if (IsSkipped()) return;
  struct Case {
    std::int32_t mode;
    gpu::Argb expected;
  };
  for (const Case& c : std::initializer_list<Case>{{0, kPictureColor}, {1, 0x00000000}, {2, kBefore}, {-5, kBefore}}) {
    scene = std::make_unique<DS_MatrixCodeLight>();
    scene->displayMode.SetValue(c.mode);
    scene->glyphPicture.SetValue(kStrip);
    Prepare();
    StopFeeders();
    const gpu::test::Picture shown = Frame(0.2f, kBefore);
    EXPECT_EQ(scene->DrawnSprites(), 0u);
    EXPECT_EQ(shown.At(10, 10), c.expected) << "mode " << c.mode;
    EXPECT_EQ(shown.At(63, 47), c.expected) << "mode " << c.mode;
  }
  EXPECT_TRUE(misuses.empty());
}

// Glyph sprites sit on their cells wherever the fit, the fill and the
// camera put the picture: the sprite of cell (c, r) has its top-left corner
// at picture point (c, r) × cell through camera, fill and image matrix (in
// the offscreen layout: fill and image matrix, no camera).
TEST_F(MatrixCodeScene, GlyphsFollowThePicturesFitFillAndCamera) {
  Open(128, 96, Uniform(160, 90, 0xFF808080));
  if (IsSkipped()) return;
  struct Case {
    const char* name;
    std::int32_t position;
    std::int32_t motion;
    bool offscreen;
  };
  for (const Case& c : std::initializer_list<Case>{{"stretch", kPositionStretch, 0, false},
                                                   {"fit", kPositionFit, 0, false},
                                                   {"fill", kPositionFill, 0, false},
                                                   {"fill, drifting camera", kPositionFill, 1, false},
                                                   {"fit, drifting camera", kPositionFit, 1, false},
                                                   {"fill, offscreen", kPositionFill, 1, true}}) {
    scene = std::make_unique<DS_MatrixCodeLight>();
    scene->cellSize.SetValue(10);
    scene->glyphPicture.SetValue(kStrip);
    scene->Camera().motion.SetValue(c.motion);
    scene->Camera().zoom.SetValue(160);
    Prepare(c.position);
    StopFeeders();
    scene->Rain().At(3, 2).glyph = 1;
    scene->Rain().At(12, 7).glyph = 2;
    ASSERT_TRUE(device->BeginScene());
    for (float t = 0.2f; t < 3.0f; t += 0.2f) scene->Advance(screen, t);  // the camera drifts inside the frame
    if (c.offscreen) scene->BeginOffscreen(screen);
    scene->RenderBackground(screen, false);
    const ScreenView view = screen.view;
    if (c.offscreen) scene->EndOffscreen(screen, false);
    ASSERT_TRUE(device->EndScene());
    ASSERT_EQ(scene->DrawnSprites(), 2u) << c.name;

    const Matrix toScreen = (c.offscreen ? MatrixIdentity() : view.cameraMatrix) * view.fillShift * view.fillScale *
                            view.imageMatrix;
    std::span<std::byte> bytes = scene->ChunkVertices(0)->Lock();
    const auto* sprites = reinterpret_cast<const DX_V::TLCT*>(bytes.data());
    const float cells[2][2] = {{3, 2}, {12, 7}};
    for (int s = 0; s < 2; ++s) {
      const Vector3 topLeft = Vec3TransformCoord({cells[s][0] * 10, cells[s][1] * 10, 0}, toScreen);
      const Vector3 bottomRight = Vec3TransformCoord({cells[s][0] * 10 + 10, cells[s][1] * 10 + 10, 0}, toScreen);
      const DX_V::TLCT* quad = sprites + 4 * s;
      EXPECT_NEAR(quad[1].x, topLeft.x, 1e-3f) << c.name << ", sprite " << s;
      EXPECT_NEAR(quad[1].y, topLeft.y, 1e-3f) << c.name << ", sprite " << s;
      EXPECT_NEAR(quad[2].x, bottomRight.x, 1e-3f) << c.name << ", sprite " << s;
      EXPECT_NEAR(quad[2].y, bottomRight.y, 1e-3f) << c.name << ", sprite " << s;
    }
    scene->ChunkVertices(0)->Unlock();
  }
  EXPECT_TRUE(misuses.empty());
}

// Glyph picture 32 × 320: twelve glyphs, glyph 1 from v 0 to 1/12.
TEST_F(MatrixCodeScene, AStripOf32By320HoldsTwelveGlyphs) {
  Open(64, 48, Uniform(64, 48, 0xFF000000), Uniform(32, 320, 0xFFFFFFFF));
  if (IsSkipped()) return;
  scene->glyphPicture.SetValue(kStrip);
  Prepare();
  EXPECT_EQ(scene->Rain().GlyphCount(), 12u);
  StopFeeders();
  scene->Rain().At(0, 0).glyph = 1;
  Frame(0.1f);
  std::span<std::byte> bytes = scene->ChunkVertices(0)->Lock();
  const auto* quad = reinterpret_cast<const DX_V::TLCT*>(bytes.data());
  EXPECT_FLOAT_EQ(quad[1].v, 0.0f);
  EXPECT_FLOAT_EQ(quad[0].v, 1.0f / 12);
  scene->ChunkVertices(0)->Unlock();
}

// The stock strip over a picture bright on the left and dark on the right,
// in display mode 1: the rain shows where the picture is bright.
TEST_F(MatrixCodeScene, TheStockGlyphRainFollowsThePicturesBrightness) {
  Open(320, 180, PngOf(320, 180, [](std::uint32_t x, std::uint32_t y) {
         const std::uint32_t level = x < 160 ? 255 - y / 2 : 20;
         return 0xFF000000u | level << 16 | level << 8 | level;
       }));
  if (IsSkipped()) return;
  scene->displayMode.SetValue(1);
  scene->cellSize.SetValue(8);
  scene->density.SetValue(60);
  scene->glowOn.SetValue(1);
  scene->glyphColor.SetValue(0x0040FF50);
  scene->brightColor.SetValue(0x00E0FFE0);
  Prepare();
  EXPECT_EQ(scene->Rain().GlyphCount(), 16u) << "the stock strip 40";
  gpu::test::Picture shown;
  for (int frame = 0; frame < 90; ++frame) shown = Frame(0.033f * static_cast<float>(frame));
  gpu::test::WritePng(shown, "matrix_code_brightness.png");
  auto lit = [&](int x0, int x1) {
    int count = 0;
    for (int y = 0; y < 180; ++y)
      for (int x = x0; x < x1; ++x) count += ((shown.At(x, y) >> 8) & 0xFF) > 60 ? 1 : 0;
    return count;
  };
  const int left = lit(0, 150), right = lit(170, 320);
  EXPECT_GT(left, 1500) << "glyphs where the picture is bright";
  EXPECT_GT(left, 4 * right) << "few where it is dark (only bright glyphs ignore it)";

  // And in mode 0 the same rain over the picture.
  scene = std::make_unique<DS_MatrixCodeLight>();
  scene->cellSize.SetValue(8);
  scene->density.SetValue(60);
  scene->glyphColor.SetValue(0x0040FF50);
  scene->brightColor.SetValue(0x00E0FFE0);
  Prepare();
  for (int frame = 0; frame < 90; ++frame) shown = Frame(0.033f * static_cast<float>(frame));
  gpu::test::WritePng(shown, "matrix_code_over_picture.png");
  EXPECT_GT(lit(170, 320), 300) << "over the dark half the green glyphs show";
  EXPECT_TRUE(misuses.empty());
}

}  // namespace
}  // namespace tl::test
