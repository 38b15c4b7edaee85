// Whole frames of the scene on a headless device, prepared and activated in
// the slide show's calling order: the picture fitted with bars, the camera,
// the layer pass with test objects that read the picture below them or not,
// effect draws, the fade quad, a device reset, and pictures that change or
// cannot be loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drawing/picture_metrics.h"
#include "drawing/screen_view.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/ds_abobj_constructor.h"
#include "platform/gpu/effect.h"
#include "platform/math/matrix.h"
#include "scenes/ds_2d_light.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

using gpu::test::Hex;
using gpu::test::Near;
using gpu::test::Picture;

constexpr Argb kBlack = 0xFF000000;
constexpr Argb kRed = 0xFFCC2020;
constexpr Argb kGreen = 0xFF20CC20;
constexpr Argb kBlue = 0xFF2020CC;
constexpr Argb kYellow = 0xFFE0E020;
constexpr Argb kMagenta = 0xFFE020E0;
constexpr Argb kCyan = 0xFF20E0E0;
constexpr Argb kWhite = 0xFFF0F0F0;

// A 128 × 48 picture: red, with a centre block (32..96, 12..36) green above
// y 24 and blue below. On the 128 × 96 back buffer in the Fit position it
// shows one picture pixel per screen pixel at y 24 to 72, with bars above
// and below.
constexpr std::uint32_t kPictureWidth = 128;
constexpr std::uint32_t kPictureHeight = 48;
constexpr float kPictureTop = 24;
const FileLinkKey kPictureLink{u"harbour.png", 1};

Argb HarbourColor(std::uint32_t x, std::uint32_t y) {
  if (x >= 32 && x < 96 && y >= 12 && y < 36) return y < 24 ? kGreen : kBlue;
  return kRed;
}

struct Rect {
  float left, top, right, bottom;
};
// Four places in the picture's red border for the test objects.
constexpr Rect kTopLeft{4, 4, 20, 20}, kBottomLeft{4, 28, 20, 44}, kTopRight{108, 4, 124, 20},
    kBottomRight{108, 28, 124, 44};

struct Expect {
  int x, y;
  Argb color;
  const char* what;
};

// Screen pixel of the centre of `rect` in the Fit position without camera.
Expect CentreOf(const Rect& rect, Argb color, const char* what) {
  return {static_cast<int>((rect.left + rect.right) / 2), static_cast<int>((rect.top + rect.bottom) / 2 + kPictureTop),
          color, what};
}

// The picture alone in the Fit position.
const std::vector<Expect> kPlainPicture = {
    {10, 10, kBlack, "top bar"},           {64, 24, kBlack, "the top bar covers the picture's first row"},
    {64, 72, kBlack, "bottom bar"},        {10, 90, kBlack, "bottom bar"},
    {28, 30, kRed, "picture border"},      {64, 40, kGreen, "centre, upper half"},
    {64, 54, kBlue, "centre, lower half"}, {120, 70, kRed, "picture border, last row"},
};

void ExpectPixels(const Picture& picture, std::span<const Expect> expected, int tolerance = 4) {
  for (const Expect& e : expected) {
    const Argb actual = picture.At(e.x, e.y);
    EXPECT_TRUE(Near(actual, e.color, tolerance))
        << e.what << ": pixel (" << e.x << ", " << e.y << ") is " << Hex(actual) << ", expected " << Hex(e.color);
  }
}

std::vector<Expect> Join(std::vector<Expect> a, const std::vector<Expect>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A run-time object that records what the scene hands it and draws a
// rectangle of its colour in picture pixels. One that reads the background
// first draws the whole picture area again from the scene-so-far texture,
// as a background-reading layer must.
class TestObject final : public DS_ABObj {
 public:
  TestObject(bool readsBackground, Rect rect, Argb color, std::vector<const TestObject*>& order)
      : DS_ABObj(nullptr), readsBackground_(readsBackground), rect_(rect), color_(color), order_(&order) {}

  void Render(ScreenContext& screen, DS_ABRender& scene) override {
    order_->push_back(this);
    received = scene.SceneSoFar();
    const std::shared_ptr<gpu::Surface> surface = screen.device->GetRenderTarget(0);
    target = surface->ContainerTexture();
    if (target) {
      targetWasBlack = true;
      for (const Argb pixel : surface->ReadArgb()) targetWasBlack = targetWasBlack && pixel == kBlack;
    }
    gpu::Device& device = *screen.device;
    if (readsBackground_) {
      PictureQuad& quad = scene.BackgroundQuad();
      screen.view.SetWorld(&device, quad.worldMatrix);
      device.SetTexture(0, received);
      device.SetFVF(DX_V::PT::kFvf);
      device.SetStreamSource(quad.vertexBuffer, 0, sizeof(DX_V::PT));
      device.DrawPrimitive(quad.primitiveType, 0, quad.primitiveCount);
    }
    if (!colorTexture_) {
      colorTexture_ = device.CreateTextureFromPixels(1, 1, 1, gpu::Format::A8R8G8B8,
                                                     std::as_bytes(std::span(&color_, 1)), sizeof color_);
    }
    screen.view.SetWorld(&device, MatrixIdentity());
    device.SetTexture(0, colorTexture_);
    device.SetFVF(DX_V::PT::kFvf);
    const DX_V::PT corners[4] = {{rect_.left, rect_.bottom, 0, 0, 1},
                                 {rect_.left, rect_.top, 0, 0, 0},
                                 {rect_.right, rect_.bottom, 0, 1, 1},
                                 {rect_.right, rect_.top, 0, 1, 0}};
    device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(corners)), sizeof(DX_V::PT));
  }
  void Advance(ScreenContext&, float) override {}
  void UpdateLayout(const ScreenContext&) override {}
  bool UsesBackground() const override { return readsBackground_; }

  std::shared_ptr<gpu::Texture> received;  // SceneSoFar while it was drawn
  std::shared_ptr<gpu::Texture> target;    // the render target's texture; null: the back buffer
  bool targetWasBlack = false;             // the target held only opaque black when it started

 private:
  bool readsBackground_;
  Rect rect_;
  Argb color_;
  std::vector<const TestObject*>* order_;
  std::shared_ptr<gpu::Texture> colorTexture_;
};

// A special scene that finishes the frame from the offscreen picture itself.
class OwnFinishScene final : public DS_2D_Light {
 public:
  bool NeedsSceneTexture() const override { return true; }
};

class SceneRenderTest : public SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    if (IsSkipped()) return;
    UseStore(StoreWithPictures({{kPictureLink, PngOf(kPictureWidth, kPictureHeight, HarbourColor)}}));
  }
  void TearDown() override {
    objects.clear();
    scene.reset();
    SceneDeviceTest::TearDown();
  }

  // Reads a scene of `link` and prepares and activates it as the slide show does.
  template <class Scene = DS_2D_Light>
  void MakeScene(const FileLinkKey& link = kPictureLink, std::int32_t motion = 0, std::uint32_t zoom = 120) {
    auto made = std::make_unique<Scene>();
    made->PictureLink().SetValue(link);
    made->Camera().motion.SetValue(motion);
    made->Camera().zoom.SetValue(zoom);
    scene = std::move(made);
    scene->SetPicturePosition(screen, kPositionFit);
    scene->CreateDeviceResources(screen);
    scene->Resize(screen, 1, 1);
    scene->Resize(screen, kWidth, kHeight);
    scene->ArmCamera();
    scene->RestoreDeviceResources(screen);
  }

  TestObject& Add(bool readsBackground, Rect rect, Argb color) {
    auto object = std::make_shared<TestObject>(readsBackground, rect, color, order);
    objects.push_back(object);
    return *object;
  }

  // One frame of the slide show without its fade: advance, the slide, the bars.
  Picture Frame(float time = 0.1f) {
    EXPECT_TRUE(device->BeginScene());
    scene->Advance(screen, time);
    scene->RenderSlide(screen, objects);
    scene->FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    EXPECT_TRUE(misuses.empty()) << misuses.front();
    return BackBuffer();
  }

  const std::shared_ptr<gpu::Texture>& PictureTexture() const { return scene->BackgroundQuad().picture.texture; }
  const std::shared_ptr<gpu::Texture>& Offscreen(int index) const { return scene->Targets().Texture(index); }

  std::unique_ptr<DS_2D_Light> scene;
  std::vector<std::shared_ptr<DS_ABObj>> objects;
  std::vector<const TestObject*> order;
};

TEST_F(SceneRenderTest, PreparedForOnePixelThenActivatedForTheOutput) {
  auto made = std::make_unique<DS_2D_Light>();
  made->PictureLink().SetValue(kPictureLink);
  scene = std::move(made);
  scene->SetPicturePosition(screen, kPositionFit);
  scene->CreateDeviceResources(screen);
  EXPECT_EQ(scene->PictureWidth(), kPictureWidth);
  EXPECT_EQ(scene->PictureHeight(), kPictureHeight);

  // Prepared but not active: the 1 × 1 layout, in back-buffer pixels.
  scene->Resize(screen, 1, 1);
  const PictureMetrics& metrics = screen.metrics;
  EXPECT_FLOAT_EQ(metrics.scaleX, kWidth);
  EXPECT_FLOAT_EQ(metrics.scaleY, kHeight);
  EXPECT_EQ(metrics.pictureWidth, kPictureWidth);
  EXPECT_EQ(metrics.pictureHeight, kPictureHeight);
  EXPECT_FLOAT_EQ(metrics.fittedQuad[0].y, 66);  // 1 × 0.375 at y 0.3125, times 96
  EXPECT_FLOAT_EQ(metrics.fittedQuad[1].y, 30);
  EXPECT_FLOAT_EQ(metrics.fittedQuad[2].x, kWidth);

  scene->Resize(screen, kWidth, kHeight);
  EXPECT_FLOAT_EQ(metrics.scaleX, 1);
  EXPECT_FLOAT_EQ(metrics.fittedQuad[0].y, 72);
  EXPECT_FLOAT_EQ(metrics.fittedQuad[1].y, 24);
  EXPECT_FLOAT_EQ(metrics.fittedQuad[3].x, kWidth);
}

TEST_F(SceneRenderTest, ThePictureFillsTheFittedRectangleBetweenBlackBars) {
  MakeScene();
  const Picture frame = Frame();
  ExpectPixels(frame, kPlainPicture);
  gpu::test::WritePng(frame, "scene_fit.png");
}

TEST_F(SceneRenderTest, TheCameraZoomShowsTheMiddleOfThePictureInsideTheBars) {
  // Zoom 2 about the centre: the fitted rectangle shows exactly the centre block.
  MakeScene(kPictureLink, 1, 200);
  ExpectPixels(Frame(), std::vector<Expect>{
                            {10, 30, kGreen, "the centre block's upper half reaches the left edge"},
                            {120, 44, kGreen, "and the right edge"},
                            {10, 60, kBlue, "its lower half"},
                            {64, 20, kBlack, "the bars cover what the zoom pushes out"},
                            {64, 80, kBlack, "the bars cover what the zoom pushes out"},
                        });
}

TEST_F(SceneRenderTest, WithoutBackgroundReadersNothingIsDrawnOffscreen) {
  MakeScene();
  const TestObject& lower = Add(false, kBottomLeft, kMagenta);
  const TestObject& upper = Add(false, kTopRight, kCyan);
  const Picture frame = Frame();
  EXPECT_EQ(order, (std::vector<const TestObject*>{&upper, &lower})) << "the last object is drawn first";
  for (const TestObject* object : order) {
    EXPECT_EQ(object->target, nullptr) << "drawn straight to the back buffer";
    EXPECT_EQ(object->received, PictureTexture());
  }
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Offscreen(i), nullptr) << "the offscreen targets are not even made";
  ExpectPixels(frame,
               Join(kPlainPicture, {CentreOf(kBottomLeft, kMagenta, "object"), CentreOf(kTopRight, kCyan, "object")}));
}

TEST_F(SceneRenderTest, OneBackgroundReaderGetsThePairsTextureAfterTheOffscreenPart) {
  MakeScene();
  const TestObject& first = Add(false, kBottomLeft, kMagenta);
  const TestObject& reader = Add(true, kTopLeft, kYellow);
  const TestObject& last = Add(false, kTopRight, kCyan);

  const Picture frame = Frame();
  ASSERT_EQ(order, (std::vector<const TestObject*>{&last, &reader, &first}));
  EXPECT_EQ(last.target, Offscreen(0)) << "drawn offscreen, below the reader";
  EXPECT_EQ(last.received, PictureTexture());
  EXPECT_EQ(reader.received, Offscreen(0));
  EXPECT_EQ(reader.received, scene->Targets().CurrentTexture());
  EXPECT_EQ(reader.target, nullptr) << "from the reader on, drawing goes to the back buffer";
  EXPECT_EQ(first.target, nullptr);
  EXPECT_EQ(first.received, PictureTexture());
  EXPECT_EQ(scene->SceneSoFar(), PictureTexture());
  EXPECT_FALSE(scene->Targets().IsBegun());
  ExpectPixels(frame, Join(kPlainPicture, {CentreOf(kTopRight, kCyan, "drawn offscreen, shown by the reader"),
                                           CentreOf(kTopLeft, kYellow, "reader"),
                                           CentreOf(kBottomLeft, kMagenta, "drawn over the reader")}));
}

TEST_F(SceneRenderTest, TwoBackgroundReadersEachGetThePictureDrawnBelowThem) {
  MakeScene();
  const TestObject& top = Add(true, kTopLeft, kYellow);
  const TestObject& between = Add(false, kBottomLeft, kMagenta);
  const TestObject& lowerReader = Add(true, kBottomRight, kWhite);
  const TestObject& bottom = Add(false, kTopRight, kCyan);

  const Picture frame = Frame();
  ASSERT_EQ(order, (std::vector<const TestObject*>{&bottom, &lowerReader, &between, &top}));
  EXPECT_EQ(bottom.target, Offscreen(0));
  EXPECT_EQ(lowerReader.received, Offscreen(0)) << "the picture drawn offscreen so far";
  EXPECT_EQ(lowerReader.target, Offscreen(1)) << "drawing goes on in the other texture";
  EXPECT_TRUE(lowerReader.targetWasBlack) << "which starts opaque black";
  EXPECT_EQ(between.target, Offscreen(1));
  EXPECT_EQ(between.received, PictureTexture());
  EXPECT_EQ(top.received, Offscreen(1));
  EXPECT_EQ(top.target, nullptr);
  ExpectPixels(frame, Join(kPlainPicture, {CentreOf(kTopRight, kCyan, "below both readers"),
                                           CentreOf(kBottomRight, kWhite, "the lower reader"),
                                           CentreOf(kBottomLeft, kMagenta, "between the readers"),
                                           CentreOf(kTopLeft, kYellow, "the upper reader")}));
  gpu::test::WritePng(frame, "scene_layer_pass.png");
}

TEST_F(SceneRenderTest, AScenesOwnNeedForTheTextureKeepsTheFrameOffscreenForItsFinish) {
  MakeScene<OwnFinishScene>();
  const TestObject& reader = Add(true, kTopLeft, kYellow);
  Frame();
  EXPECT_EQ(reader.received, Offscreen(0)) << "N = 2: the reader gets a swapped texture";
  EXPECT_EQ(reader.target, Offscreen(1));
  EXPECT_TRUE(scene->Targets().IsBegun()) << "the scene's finish ends the offscreen part";
  EXPECT_TRUE(device->BeginScene());
  EXPECT_EQ(scene->EndOffscreen(screen, false).CurrentTexture(), Offscreen(1));
  EXPECT_EQ(device->GetRenderTarget(0)->ContainerTexture(), nullptr);
  EXPECT_TRUE(device->EndScene());
}

TEST_F(SceneRenderTest, EffectDrawsGoThroughTheScreenView) {
  constexpr char kEffect[] = R"(tessaloom-effect 1
float4 tint 0.125 0.875 0.875 1
fragment Tint
void main() { fragColor = tint; }
end
fragment Vertex
void main() { fragColor = vDiffuse; }
end
technique Tinted
  pass
    fragment Tint
  end
end
technique Coloured
  pass
    fragment Vertex
  end
end
)";
  const std::string text = kEffect;
  auto made = gpu::CreateEffect(*device, std::as_bytes(std::span(text)));
  ASSERT_TRUE(made) << made.error();
  gpu::Effect& effect = **made;

  // Zoomed out to half: the picture covers x 32..96, y 36..60.
  MakeScene(kPictureLink, 1, 50);
  ASSERT_TRUE(device->BeginScene());
  device->Clear(gpu::ClearFlags::Target, kBlack, 1.0f);
  scene->Advance(screen, 0.1f);
  scene->RenderBackground(screen, false);
  effect.SetTechnique("Tinted");
  scene->DrawQuadWithEffect(screen, scene->BackgroundQuad(), effect);

  // Sprites of the picture's top-right corner block, in picture pixels.
  DS_IndexedMesh<DX_V::PCT> sprites;
  ASSERT_TRUE(sprites.CreateVertexBuffer(device.get(), 4) && sprites.CreateIndexBuffer(device.get(), 6));
  const std::span<DX_V::PCT> vertices = sprites.LockVertices();
  const Rect r = kTopRight;
  vertices[0] = {r.left, r.bottom, 0, kMagenta, 0, 1};
  vertices[1] = {r.left, r.top, 0, kMagenta, 0, 0};
  vertices[2] = {r.right, r.bottom, 0, kMagenta, 1, 1};
  vertices[3] = {r.right, r.top, 0, kMagenta, 1, 0};
  sprites.UnlockVertices();
  const std::span<std::uint16_t> indices = sprites.LockIndices();
  const std::uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
  std::copy(std::begin(triangles), std::end(triangles), indices.begin());
  sprites.UnlockIndices();
  sprites.primitiveType = gpu::PrimitiveType::TriangleList;
  sprites.indexedPrimitiveCount = 2;
  effect.SetTechnique("Coloured");
  scene->DrawSpritesWithEffect(screen, sprites, effect);
  scene->FinishFrame(screen);
  ASSERT_TRUE(device->EndScene());
  EXPECT_TRUE(misuses.empty()) << misuses.front();

  // Picture point p lands at 32 + p.x / 2, 36 + p.y / 2.
  ExpectPixels(BackBuffer(), std::vector<Expect>{
                                 {64, 44, kCyan, "the effect over the zoomed-out picture"},
                                 {40, 56, kCyan, "the effect over the zoomed-out picture"},
                                 {20, 48, kBlack, "outside the picture"},
                                 {64, 66, kBlack, "outside the picture"},
                                 {90, 42, kMagenta, "the sprites, zoomed out with the picture"},
                             });
}

TEST_F(SceneRenderTest, TheFadeQuadDarkensTheFrameAndLeavesBlendingOn) {
  MakeScene();
  const Picture before = Frame();
  DS_SimpleMesh<DX_V::TLC> fade;
  ASSERT_TRUE(fade.CreateVertexBuffer(device.get(), 4));
  const std::span<DX_V::TLC> corners = fade.LockVertices();
  const float w = kWidth, h = kHeight;
  corners[0] = {0, h, 0, 1, 0x80000000};
  corners[1] = {0, 0, 0, 1, 0x80000000};
  corners[2] = {w, h, 0, 1, 0x80000000};
  corners[3] = {w, 0, 0, 1, 0x80000000};
  fade.UnlockVertices();
  fade.primitiveCount = 2;

  ASSERT_TRUE(device->BeginScene());
  scene->DrawFadeQuad(screen, fade);
  ASSERT_TRUE(device->EndScene());
  const Picture after = BackBuffer();
  const Argb red = before.At(28, 30), faded = after.At(28, 30);
  EXPECT_NEAR(gpu::test::Channel(faded, 16), gpu::test::Channel(red, 16) * 127 / 255, 2) << Hex(faded);
  EXPECT_EQ(device->GetRenderState(gpu::RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device->GetTextureStageState(0, gpu::StageState::ColorArg1), gpu::TextureArg::Texture);
  EXPECT_EQ(device->GetTextureStageState(0, gpu::StageState::AlphaArg1), gpu::TextureArg::Texture);
}

TEST_F(SceneRenderTest, AfterADeviceResetRestoringTheSceneDrawsTheSameFrame) {
  MakeScene();
  Add(false, kBottomLeft, kMagenta);
  Add(true, kTopLeft, kYellow);
  const std::vector<Expect> expected =
      Join(kPlainPicture, {CentreOf(kBottomLeft, kMagenta, "object"), CentreOf(kTopLeft, kYellow, "reader")});
  ExpectPixels(Frame(), expected);

  scene->ReleaseDeviceResources(screen);
  EXPECT_FALSE(scene->Targets().IsUsable());
  EXPECT_EQ(scene->SceneSoFar(), nullptr);
  device->SimulateCooperativeLevel(gpu::CooperativeLevel::NotReset);
  ASSERT_TRUE(device->Reset({kWidth, kHeight}));
  ASSERT_EQ(device->GetRenderState(gpu::RenderState::Lighting), 1u) << "a reset brings the defaults back";

  scene->RestoreDeviceResources(screen);
  EXPECT_EQ(device->GetRenderState(gpu::RenderState::Lighting), 0u);
  ExpectPixels(Frame(1.0f), expected);
  EXPECT_TRUE(scene->Targets().IsUsable()) << "made again by the frame that reads the picture";
}

TEST_F(SceneRenderTest, AChangedPictureLinkReloadsThePictureAndLaysItOutAgain) {
  const FileLinkKey tallLink{u"tower.png", 2};
  UseStore(StoreWithPictures({{kPictureLink, PngOf(kPictureWidth, kPictureHeight, HarbourColor)},
                              {tallLink, PngOf(64, 96, [](std::uint32_t, std::uint32_t) { return kCyan; })}}));
  MakeScene();
  ExpectPixels(Frame(), kPlainPicture);

  scene->PictureLink().SetValue(tallLink);
  EXPECT_EQ(scene->PictureWidth(), 64u);
  EXPECT_EQ(scene->PictureHeight(), 96u);
  EXPECT_EQ(screen.metrics.pictureWidth, 64u);
  EXPECT_FLOAT_EQ(screen.metrics.fittedQuad[0].x, 32);  // pillarboxed: 64 × 96 at x 32
  ExpectPixels(Frame(), std::vector<Expect>{{64, 48, kCyan, "the new picture"},
                                            {40, 10, kCyan, "the new picture"},
                                            {10, 48, kBlack, "left bar"},
                                            {120, 48, kBlack, "right bar"}});
}

TEST_F(SceneRenderTest, APictureThatCannotBeLoadedShowsBlackAtTheBackBuffersSize) {
  ::testing::internal::CaptureStderr();
  MakeScene(FileLinkKey{u"missing.jpg", 3});
  const std::string diagnostic = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostic.find("missing.jpg"), std::string::npos) << diagnostic;
  EXPECT_EQ(scene->PictureWidth(), static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(scene->PictureHeight(), static_cast<std::uint32_t>(kHeight));
  ASSERT_NE(PictureTexture(), nullptr);

  Add(true, kTopLeft, kYellow);
  const Picture frame = Frame();
  int black = 0;
  for (const Argb pixel : frame.pixels) black += pixel == kBlack ? 1 : 0;
  EXPECT_EQ(black, kWidth * kHeight - 16 * 16) << "all black but the object";
  ExpectPixels(frame, std::vector<Expect>{{12, 12, kYellow, "the object, one picture pixel per screen pixel"}});
}

// The picture's path goes to standard error escaped and cut: a project cannot
// retitle or clear the terminal, nor fill the session's log.
TEST_F(SceneRenderTest, TheMissingPicturesPathIsEscapedOnStandardError) {
  ::testing::internal::CaptureStderr();
  MakeScene(FileLinkKey{u"\x1b]0;owned\x07\x1b[2J" + ds_string(70000, u'p') + u".jpg", 3});
  const std::string diagnostic = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostic.find("\"\\x1b]0;owned\\x07\\x1b[2Jppp"), std::string::npos) << diagnostic;
  EXPECT_NE(diagnostic.find("...(69818 more characters)\" (3)"), std::string::npos) << diagnostic.substr(0, 400);
  EXPECT_EQ(diagnostic.find('\x1b'), std::string::npos);
  EXPECT_LT(diagnostic.size(), 1200u) << "two short lines at most: the store's and the scene's";
}

}  // namespace
}  // namespace tl::test
