// The glass ball's numbers without a device: its stored form, the textures it
// makes, the layout of backdrop and ball, the ball camera, and the motion.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "platform/math/matrix.h"
#include "scenes/glass_ball_light.h"
#include "scenes/glass_ball_textures.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

// ---- Stored form -----------------------------------------------------------------------------

TEST(GlassBallStoredForm, WrittenAndReadBackByteForByteAndCutAnywhereWithoutHarm) {
  // Every field is set away from its default (see Defaults) except overlay2Picture. Leaving that
  // one alone checks that an untouched default is also written and read back.
  DS_GlassBallLight scene;
  scene.overlay1Picture.SetValue(FileLinkKey{u"glints.png", 11});
  scene.standPicture.SetValue(FileLinkKey{u"shelfpack.dll", 61});
  scene.backdropPicture.SetValue(FileLinkKey{u"wall.jpg", -3});
  // A stored 50 derives a spin factor of 2; the default derives 1.
  scene.spinSpeed.SetValue(50);
  // The negative coordinate checks that positions are stored signed.
  scene.ballPosition.SetValue(Point{-40, 25});
  scene.ballSize.SetValue(80);
  scene.lensDepth.SetValue(30);
  scene.overlay2On.SetValue(0);
  scene.standOn.SetValue(1);
  scene.backdropMode.SetValue(1);
  scene.motionMode.SetValue(2);
  // Colours are held as 0x00BBGGRR, as the gradient test shows.
  scene.gradientTop.SetValue(0x00402010);
  scene.gradientBottom.SetValue(0x00C0E0F0);
  scene.PictureLink().SetValue(FileLinkKey{u"room.png", 2});
  const Bytes bytes = Written(scene);
  bool fault = true;
  const auto read = ReadStored<DS_GlassBallLight>(bytes, &fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(read->overlay1Picture.Value(), (FileLinkKey{u"glints.png", 11}));
  EXPECT_EQ(read->overlay2Picture.Value(), (FileLinkKey{u"shelfpack.dll", 59})) << "default kept";
  EXPECT_EQ(read->backdropPicture.Value(), (FileLinkKey{u"wall.jpg", -3}));
  EXPECT_FLOAT_EQ(read->spinSpeed.Derived(), 2.0f) << "applied: the factor follows";
  EXPECT_EQ(read->ballPosition.Value(), (Point{-40, 25}));
  EXPECT_EQ(read->ballSize.Value(), 80u);
  EXPECT_EQ(read->lensDepth.Value(), 30u);
  EXPECT_EQ(read->overlay2On.Value(), 0);
  EXPECT_EQ(read->standOn.Value(), 1);
  EXPECT_EQ(read->backdropMode.Value(), 1);
  EXPECT_EQ(read->motionMode.Value(), 2);
  EXPECT_EQ(read->gradientBottom.Value(), 0x00C0E0F0u);
  EXPECT_EQ(read->PictureLink().Value(), (FileLinkKey{u"room.png", 2}));
  EXPECT_EQ(Written(*read), bytes);
  // Every proper prefix, from empty to one byte short, must fault.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    bool cutFault = false;
    ReadStored<DS_GlassBallLight>(std::span(bytes).first(length), &cutFault);
    ASSERT_TRUE(cutFault) << "cut at " << length;
  }
}

// Unlike the flame and underwater scenes, this scene reads the same fields whatever version its
// header names. Only the version in already written bytes is patched.
TEST(GlassBallStoredForm, EveryVersionReadsTheSameFields) {
  DS_GlassBallLight scene;
  scene.motionMode.SetValue(1);
  scene.lensDepth.SetValue(7);
  Bytes bytes = Written(scene);
  for (const std::uint32_t version : {0u, 2u, 9u}) {
    SCOPED_TRACE(version);
    Bytes other = bytes;
    // The version follows the class name's string (3 marker bytes, a length, UTF-16).
    const std::size_t at = 3 + 1 + 2 * (std::size(DS_GlassBallLight::kClassName) - 1);
    // The version is written least significant byte first. It takes the four bytes right after the
    // class name; std::size counts the name's terminator, hence the −1.
    for (std::size_t i = 0; i < 4; ++i) other[at + i] = static_cast<std::uint8_t>(version >> (8 * i));
    bool fault = true;
    const auto read = ReadStored<DS_GlassBallLight>(other, &fault);
    EXPECT_FALSE(fault);
    EXPECT_EQ(read->motionMode.Value(), 1);
    EXPECT_EQ(read->lensDepth.Value(), 7u);
  }
}

TEST(GlassBallStoredForm, Defaults) {
  const DS_GlassBallLight scene;
  EXPECT_EQ(scene.overlay1Picture.Value(), (FileLinkKey{u"shelfpack.dll", 58}));
  EXPECT_EQ(scene.overlay2Picture.Value(), (FileLinkKey{u"shelfpack.dll", 59}));
  EXPECT_EQ(scene.standPicture.Value(), (FileLinkKey{u"shelfpack.dll", 60}));
  EXPECT_EQ(scene.backdropPicture.Value(), (FileLinkKey{u"shelfpack.dll", 5}));
  EXPECT_FLOAT_EQ(scene.spinSpeed.Derived(), 1.0f);
  EXPECT_EQ(scene.ballSize.Value(), 100u);
  EXPECT_EQ(scene.overlay1On.Value(), 1);
  EXPECT_EQ(scene.overlay2On.Value(), 1);
  EXPECT_EQ(scene.standOn.Value(), 0);
  EXPECT_EQ(scene.backdropMode.Value(), 0);
  EXPECT_EQ(scene.motionMode.Value(), 3);
  // The ball is shown by default, so the scene draws through a scene texture.
  EXPECT_TRUE(scene.NeedsSceneTexture());
}

// ---- Generated textures ----------------------------------------------------------------------

TEST(GlassBallTextures, BumpMapIsTheSlopeOfAHemisphere) {
  // The map has 256 × 256 texels of two int16 each, du then dv.
  const std::vector<std::int16_t> bump = BallBumpMap();
  ASSERT_EQ(bump.size(), 2u * 256 * 256);
  auto at = [](int x, int y) { return 2 * static_cast<std::size_t>(y * 256 + x); };
  auto du = [&](int x, int y) { return bump[at(x, y)]; };
  auto dv = [&](int x, int y) { return bump[at(x, y) + 1]; };
  // Height of a hemisphere of radius 128 centred on (128, 128), and zero outside it. At (60, 128)
  // d² = 4624, so h = √11760 ≈ 108.4.
  auto h = [](int x, int y) {
    const int d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
    return d2 > 16384 ? 0.0 : std::sqrt(16384.0 - d2);
  };
  struct Case {
    int x, y;
  };
  for (const Case c : {Case{128, 128}, Case{60, 128}, Case{200, 90}, Case{128, 250}, Case{3, 3}, Case{254, 128}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Each slope is the atan of the height drop to the next texel, scaled and truncated toward
    // zero. The tolerance of ±1 allows for float rounding.
    EXPECT_NEAR(du(c.x, c.y), std::trunc(std::atan(h(c.x, c.y) - h(c.x + 1, c.y)) * 16297.466), 1);
    EXPECT_NEAR(dv(c.x, c.y), std::trunc(std::atan(h(c.x, c.y) - h(c.x, c.y + 1)) * 16297.466), 1);
  }
  // Left of the top the surface rises to the right (negative du), right of it falls.
  EXPECT_LT(du(60, 128), 0);
  EXPECT_GT(du(200, 128), 0);
  // Near the rim the surface drops steeply: close to atan's limit.
  EXPECT_GT(du(254, 128), 20000);
  // At x = 255 the neighbour is the texel itself, so the drop is zero. This holds even though
  // (255, 128) lies inside the circle: 127² = 16129 < 16384.
  EXPECT_EQ(du(255, 128), 0) << "the last column steps to itself";
  EXPECT_EQ(du(255, 0), 0);
  EXPECT_EQ(dv(0, 255), 0) << "the last row steps to itself";
}

// The mask has 1024 × 1024 bytes: 0 within radius 508 of (512, 512) and 0xFF beyond it. These
// checks straddle that edge along both axes; for example (512, 4) is 508 from the centre and (512,
// 3) is 509.
TEST(GlassBallTextures, MaskIsOpaqueOutsideTheBallsCircle) {
  const std::vector<std::uint8_t> mask = BallMask();
  ASSERT_EQ(mask.size(), 1024u * 1024);
  auto at = [&](int x, int y) { return mask[static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)]; };
  EXPECT_EQ(at(512, 512), 0);
  EXPECT_EQ(at(512 + 508, 512), 0) << "radius 508 is inside";
  EXPECT_EQ(at(512 + 509, 512), 0xFF);
  EXPECT_EQ(at(512, 4), 0);
  EXPECT_EQ(at(512, 3), 0xFF);
  EXPECT_EQ(at(0, 0), 0xFF);
  EXPECT_EQ(at(1023, 1023), 0xFF);
}

TEST(GlassBallTextures, GradientRunsFromTheTopColourToTheBottomOneRowByRow) {
  // Stored colours are 0x00BBGGRR: red 0x10 → 0xF0, green 0x80 → 0x20, blue 0x00 → 0xFF.
  const std::vector<std::uint32_t> gradient = BallGradient(0x00008010, 0x00FF20F0);
  // 256 × 256 words, read back as 0x00RRGGBB, so red and blue swap places against the stored
  // colours.
  ASSERT_EQ(gradient.size(), 256u * 256);
  struct Row {
    int row;
    std::uint32_t argb;
  };
  // Row 100: red 16 + 224 × 100 / 255 = 103.8, green 128 − 96 × 100 / 255 = 90.4, blue 100.
  for (const Row r : {Row{0, 0x00108000}, Row{255, 0x00F020FF}, Row{100, 0x00675A64}}) {
    SCOPED_TRACE(r.row);
    // Channels truncate: 103.8 gives 0x67, 90.4 gives 0x5A, and blue 100 gives 0x64.
    EXPECT_EQ(gradient[static_cast<std::size_t>(r.row) * 256], r.argb);
    EXPECT_EQ(gradient[static_cast<std::size_t>(r.row) * 256 + 255], r.argb) << "every column alike";
  }
}

// ---- Layout ----------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  float outputWidth, outputHeight;
  PictureSize backdrop;
  std::uint32_t size, lens;
  float x0, y0;
  // In these cases this is the backdrop's height over that height plus the two bar rows.
  float heightFraction;
  float ballDepth, refractionScale, bobAmplitude;
};

// Lets gtest print each case by its name rather than as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class GlassBallLayout : public testing::TestWithParam<LayoutCase> {};

// With an identity matrix xScale stays 1. The other factors come from the contained rectangle's
// height, the ball size and the lens depth.
TEST_P(GlassBallLayout, BallFactorsFollowTheBackdropsRectangle) {
  const LayoutCase& c = GetParam();
  const ContainedRect rect = ContainPicture(c.outputWidth, c.outputHeight, c.backdrop);
  const BallLayout layout = LayOutBall(MatrixIdentity(), rect, c.backdrop, c.size, c.lens);
  EXPECT_FLOAT_EQ(layout.backdropRect.x0, c.x0);
  EXPECT_FLOAT_EQ(layout.backdropRect.y0, c.y0);
  EXPECT_FLOAT_EQ(layout.xScale, 1);
  EXPECT_FLOAT_EQ(layout.heightFraction, c.heightFraction);
  EXPECT_FLOAT_EQ(layout.ballDepth, c.ballDepth);
  EXPECT_FLOAT_EQ(layout.refractionScale, c.refractionScale);
  EXPECT_FLOAT_EQ(layout.bobAmplitude, c.bobAmplitude);
}

// A backdrop filling 900 rows, with a one-pixel bar above and below: 900 ÷ 902.
constexpr float kFull = 900.0f / 902.0f;
// The same fraction for 720 rows: 720 ÷ 722.
constexpr float kLetterbox = 720.0f / 722.0f;

// Each case follows the same formulas, with f the height fraction. Ball depth is −600 ÷ f, divided
// again by 0.625 at size 50. Refraction scale is (f × 1.105 × size ÷ 100 + 0.385) × 1.05, and the
// bob amplitude is 0.125. Lens 100 multiplies the last two by 1.5, giving 0.1875. Letterboxed,
// 1600 × 900 fits 1280 × 720 inside 1280 × 1024; the 152 spare rows on each side plus one bar
// pixel give f = 720 ÷ 1026.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlassBallLayout,
    testing::Values(
        // Both bars one pixel: f = 900 ÷ 902.
        LayoutCase{"FillingBackdrop", 1600, 900, {1600, 900}, 100, 0, 0, 0, kFull, -600 / kFull,
                   (kFull * 1.105f + 0.385f) * 1.05f, 0.125f},
        LayoutCase{"DeepLens", 1600, 900, {1600, 900}, 100, 100, 0, 0, kFull, -600 / kFull,
                   (kFull * 1.105f + 0.385f) * 1.05f * 1.5f, 0.1875f},
        // Half size: the camera stands 1.6 times further back.
        LayoutCase{"HalfSize", 1600, 900, {1600, 900}, 50, 0, 0, 0, kFull, -600 / 0.625f / kFull,
                   (kFull * 0.5f * 1.105f + 0.385f) * 1.05f, 0.125f},
        // A 16:9 backdrop on a 1280 × 1024 output, 152 pixels above and below.
        LayoutCase{"Letterboxed", 1280, 1024, {1600, 900}, 100, 0, 0, 152, 720.0f / (720 + 2 * 153), -600 / (720.0f / 1026),
                   (720.0f / 1026 * 1.105f + 0.385f) * 1.05f, 0.125f},
        LayoutCase{"Widescreen", 1280, 720, {1280, 720}, 100, 0, 0, 0, kLetterbox, -600 / kLetterbox,
                   (kLetterbox * 1.105f + 0.385f) * 1.05f, 0.125f}));

// The top bar spans rows 0 to 153, the 152 spare rows plus one. The bottom bar starts at 152 + 720
// = 872. The one-pixel side bars cover only the backdrop's rows, 152 to 872, and the right bar is
// shifted across by the output's width.
TEST(GlassBallLayoutBars, BarsRunAlongTheBackdropsEdges) {
  // A 16:9 backdrop on a 1280 × 1024 output: 152 rows above and below it.
  const ContainedRect rect = ContainPicture(1280, 1024, {1600, 900});
  const BallLayout layout = LayOutBall(MatrixIdentity(), rect, {1600, 900}, 100, 0);
  EXPECT_FLOAT_EQ(layout.bars[2][0].y, 153);  // top bar: y 0 to 153
  EXPECT_FLOAT_EQ(layout.bars[3][1].y, 872);  // bottom bar from 872
  // The side bars, one pixel wide, beside the backdrop only.
  EXPECT_FLOAT_EQ(layout.bars[0][1].y, 152);
  EXPECT_FLOAT_EQ(layout.bars[0][0].y, 872);
  EXPECT_FLOAT_EQ(layout.bars[0][2].x, 1);
  EXPECT_FLOAT_EQ(layout.bars[1][0].x, 1280);
}

// Even with no spare rows, each bar stays one pixel thick.
TEST(GlassBallLayoutBars, BarsAreOnePixelEvenWhenTheBackdropFillsTheOutput) {
  const ContainedRect rect = ContainPicture(1600, 900, {1600, 900});
  const BallLayout layout = LayOutBall(MatrixIdentity(), rect, {1600, 900}, 100, 0);
  // Left bar: x 0 to 1, y 0 to 900; right bar moved by 1600; top: x 0 to 1600, y 0 to 1.
  EXPECT_FLOAT_EQ(layout.bars[0][2].x, 1);
  EXPECT_FLOAT_EQ(layout.bars[0][0].y, 900);
  EXPECT_FLOAT_EQ(layout.bars[1][0].x, 1600);
  EXPECT_FLOAT_EQ(layout.bars[2][2].x, 1600);
  EXPECT_FLOAT_EQ(layout.bars[2][0].y, 1);
  EXPECT_FLOAT_EQ(layout.bars[3][1].y, 900);
}

// Contained in 900 rows, an 800 × 600 picture is 1200 wide, so Fill scales it by 1600 ÷ 1200 =
// 4/3. Its 900 rows then grow to 1200 about the centre row 450, spanning −150 to 1050.
TEST(GlassBallLayoutQuad, FillScaleGrowsTheBackdropAboutItsCentre) {
  // A 4:3 backdrop filling a 16:9 output (Fill): scale 4/3 about the centre.
  ScreenView view;
  view.Fit(nullptr, 1600, 900, {800, 600}, kPositionFill, false);
  const ContainedRect rect = ContainPicture(1600, 900, {800, 600});
  const BallLayout layout =
      LayOutBall(view.cameraMatrix * view.fillShift * view.fillScale, rect, {800, 600}, 100, 0);
  EXPECT_FLOAT_EQ(layout.xScale, 1600.0f / 1200);
  const BackdropQuad& q = layout.backdropQuad;
  EXPECT_NEAR(q[1].x, 0, 1e-3);  // top-left
  EXPECT_NEAR(q[1].y, -150, 1e-3);
  EXPECT_NEAR(q[2].x, 1600, 1e-3);  // bottom-right
  EXPECT_NEAR(q[2].y, 1050, 1e-3);
}

// ---- Ball camera -----------------------------------------------------------------------------

TEST(GlassBallCamera, WholeColumnsPerRowIsAtLeastOne) {
  // The result is how many whole times the height fits in the width, but at least 1. For example,
  // 1920 ÷ 800 = 2.4 gives 2, 3000 ÷ 1000 gives 3, and portrait or zero-height pictures give 1.
  struct Case {
    PictureSize picture;
    std::uint32_t expected;
  };
  for (const Case c : {Case{{1600, 900}, 1}, Case{{1920, 800}, 2}, Case{{900, 1600}, 1}, Case{{640, 0}, 1},
                       Case{{0, 0}, 1}, Case{{3000, 1000}, 3}}) {
    EXPECT_EQ(WholeColumnsPerRow(c.picture), c.expected) << c.picture.width << " x " << c.picture.height;
  }
}

// A 1600 × 900 backdrop filling a same-size output at ball size 100; only the lens varies.
BallLayout FilledLayout(std::uint32_t lens) {
  return LayOutBall(MatrixIdentity(), ContainPicture(1600, 900, {1600, 900}), {1600, 900}, 100, lens);
}

// Output, render target and backdrop are all 1600 × 900, while refraction and bob keep their
// defaults.
BallCameraInputs Inputs(PictureSize picture, Point position, std::uint32_t lens = 0) {
  BallCameraInputs in;
  in.ballPosition = position;
  in.lensDepth = lens;
  in.output = {1600, 900};
  in.target = {1600, 900};
  in.picture = picture;
  in.backdrop = {1600, 900};
  return in;
}

// Portrait and zero-height pictures must not produce NaN or infinity in the offsets or in the
// texture matrix.
TEST(GlassBallCamera, APortraitOrEmptyPictureGivesFiniteOffsets) {
  for (const PictureSize picture : {PictureSize{900, 1600}, PictureSize{640, 0}, PictureSize{1600, 900}}) {
    SCOPED_TRACE(testing::Message() << picture.width << " x " << picture.height);
    const BallCamera camera = AimBallCamera(FilledLayout(0), Inputs(picture, {120, -40}));
    EXPECT_TRUE(std::isfinite(camera.offsetU));
    EXPECT_TRUE(std::isfinite(camera.offsetV));
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) EXPECT_TRUE(std::isfinite(camera.texture.m[row][column]));
  }
  // A portrait picture is moved like a square one.
  EXPECT_FLOAT_EQ(AimBallCamera(FilledLayout(0), Inputs({900, 1600}, {120, 0})).offsetU,
                  AimBallCamera(FilledLayout(0), Inputs({1000, 1000}, {120, 0})).offsetU);
}

// Magnification is the vertical offset per unit of camera height in picture rows. Lens 0 and lens
// 1 both give 1.5, and 100 gives 1.0. The assert keeps the ratio from dividing by zero.
TEST(GlassBallCamera, MagnificationFallsFromOneAndAHalfToOneOverTheLensDepth) {
  struct Case {
    std::uint32_t lens;
    float m;
  };
  for (const Case c : {Case{0, 1.5f}, Case{1, 1.5f}, Case{2, 1.49f}, Case{51, 1.25f}, Case{100, 1.0f}}) {
    SCOPED_TRACE(c.lens);
    const BallCamera camera = AimBallCamera(FilledLayout(c.lens), Inputs({1600, 900}, {0, 100}, c.lens));
    ASSERT_NE(camera.y, 0);
    EXPECT_NEAR(camera.offsetV / (camera.y / 900), c.m, 1e-5);
  }
}

TEST(GlassBallCamera, ACentredBallLooksAtTheMiddleOfTheScene) {
  const BallLayout layout = FilledLayout(0);
  const BallCamera refracted = AimBallCamera(layout, Inputs({1600, 900}, {0, 0}));
  EXPECT_FLOAT_EQ(refracted.x, 0);
  EXPECT_FLOAT_EQ(refracted.y, 0);
  EXPECT_FLOAT_EQ(refracted.texture.m[3][0], 0.5f);
  EXPECT_FLOAT_EQ(refracted.texture.m[3][1], 0.5f);
  // The view stands |ball depth| in front; q = P33 · (D · depth scale) + P34.
  const Matrix p = MatrixPerspectiveFovLH(0.7853982f, 1600.0f / 900, 1, 3000);
  // The refracted view uses the ball depth times the refraction scale. The texture scale is the
  // projection's scale over q, halved into texture space, with v flipped.
  const float q = p.m[2][2] * (-layout.ballDepth * layout.refractionScale) + p.m[2][3];
  EXPECT_NEAR(refracted.texture.m[0][0], p.m[0][0] / q * 0.5f, 1e-7);
  EXPECT_NEAR(refracted.texture.m[1][1], p.m[1][1] / q * -0.5f, 1e-7);
  BallCameraInputs in = Inputs({1600, 900}, {0, 0});
  in.refraction = false;
  const BallCamera plain = AimBallCamera(layout, in);
  // Without refraction the depth is scaled by the height fraction instead.
  const float qPlain = p.m[2][2] * (-layout.ballDepth * layout.heightFraction) + p.m[2][3];
  EXPECT_NEAR(plain.texture.m[0][0], p.m[0][0] / qPlain * 0.5f, 1e-7);
  // The bob moves the scene sideways by the bob amplitude, wrapped into [0.5, 1.5).
  in.refraction = true;
  in.bobValue = -1;
  // A bob of −1 moves 0.5 by −0.125 to 0.375. That is below 0.5, so one is added, giving 1.375.
  EXPECT_FLOAT_EQ(AimBallCamera(layout, in).texture.m[3][0], 1 - 0.125f + 0.5f);
}

// ---- Motion ----------------------------------------------------------------------------------

TEST(GlassBallMotion, TheSpinClockStartsAtItsFirstTimeAndGrowsBySixteenthsOfASecond) {
  // The first Advance only records the start time. Advancing to 108 at factor 1 adds 8 ÷ 16 = 0.5;
  // then 112 at factor 2 adds 4 × 2 ÷ 16 = 0.5 more.
  SpinClock spin;
  spin.Advance(100, 1);
  EXPECT_FLOAT_EQ(spin.Accumulator(), 0);
  spin.Advance(108, 1);
  EXPECT_FLOAT_EQ(spin.Accumulator(), 0.5f);
  spin.Advance(112, 2);  // spin speed 50
  EXPECT_FLOAT_EQ(spin.Accumulator(), 1.0f);
}

// The accumulator, seconds ÷ 16, wraps every 2, which is 32 s. Right is the share of that period
// gone and left is one minus it, so at 8 s right is 0.25 and left 0.75. Both read 0 at the wrap.
TEST(GlassBallMotion, ScrollingTakesThirtyTwoSecondsAWidthEachWay) {
  struct Case {
    float seconds;
    float left, right;  // fractions of modes 1 and 2
  };
  for (const Case c : {Case{0, 0, 0}, Case{8, 0.75f, 0.25f}, Case{16, 0.5f, 0.5f}, Case{24, 0.25f, 0.75f},
                       Case{32, 0, 0}}) {
    SCOPED_TRACE(c.seconds);
    const float accumulator = c.seconds * 0.0625f;
    EXPECT_NEAR(ScrollFraction(accumulator, kBallScrollLeft), c.left, 1e-6);
    EXPECT_NEAR(ScrollFraction(accumulator, kBallScrollRight), c.right, 1e-6);
  }
}

// The bob is a triangle wave: it runs linearly from 1 to −1 over 16 s and back. At 36 s it is 4 s
// into a new period, a quarter of the way from 1 to −1, which gives 0.5.
TEST(GlassBallMotion, BobbingRunsFromOneToMinusOneAndBackInThirtyTwoSeconds) {
  struct Case {
    float seconds, bob;
  };
  for (const Case c : {Case{0, 1}, Case{8, 0}, Case{16, -1}, Case{24, 0}, Case{32, 1}, Case{36, 0.5f}}) {
    EXPECT_NEAR(BobValue(c.seconds * 0.0625f), c.bob, 1e-5) << c.seconds;
  }
}

// The scene without a device: its 1280 × 720 stand-in picture on a 1280 × 720 output.
class GlassBallNoDevice : public testing::Test {
 protected:
  // Sets the user's position before creating resources and resizing, with no device on the screen.
  void Prepare(std::int32_t backdropMode, std::int32_t motion, std::int32_t userPosition = kPositionFit) {
    scene.backdropMode.SetValue(backdropMode);
    scene.motionMode.SetValue(motion);
    scene.SetPicturePosition(screen, userPosition);
    scene.CreateDeviceResources(screen);
    scene.Resize(screen, 1, 1);
    scene.Resize(screen, 1280, 720);
  }
  ScreenContext screen;
  DS_GlassBallLight scene;
};

// In gradient mode the backdrop is laid out as Fill whatever the user picks. In picture mode it
// follows the user's choice. Either way, the scene's own picture position stays as set.
TEST_F(GlassBallNoDevice, TheGradientAlwaysFillsWhileABackdropPictureKeepsTheUsersPosition) {
  Prepare(DS_GlassBallLight::kBackdropGradient, kBallStill, kPositionFit);
  EXPECT_EQ(scene.BackdropPosition(), kPositionFill);
  scene.SetPicturePosition(screen, kPositionStretch);
  EXPECT_EQ(scene.BackdropPosition(), kPositionFill);
  EXPECT_EQ(scene.PicturePosition(), kPositionFit) << "the scene's own position is not changed";

  scene.backdropMode.SetValue(DS_GlassBallLight::kBackdropPicture);
  scene.SetPicturePosition(screen, kPositionStretch);
  EXPECT_EQ(scene.BackdropPosition(), kPositionStretch);
}

// A 1280 × 720 backdrop on a 1280 × 720 output gives 720 ÷ 722. A new ball size then takes effect
// in the next Advance without any resize, and the view stays at Fit.
TEST_F(GlassBallNoDevice, LayoutRunsEveryFrameAndLeavesTheViewFittedToTheBackdrop) {
  Prepare(DS_GlassBallLight::kBackdropGradient, kBallStill);
  EXPECT_FLOAT_EQ(scene.Layout().heightFraction, 720.0f / 722);
  scene.ballSize.SetValue(50);
  scene.Advance(screen, 1);
  EXPECT_FLOAT_EQ(scene.Layout().ballDepth, -600 / 0.625f / (720.0f / 722));
  EXPECT_EQ(screen.view.position, kPositionFit);
  EXPECT_EQ(scene.TargetWidth(), 1280u);
}

TEST_F(GlassBallNoDevice, MotionModesMoveTheSceneInsideTheBall) {
  Prepare(DS_GlassBallLight::kBackdropGradient, kBallScrollLeft);
  // The first Advance starts the clock, so 18 is 8 s in. Left is then 0.75 of the width, 960, and
  // the second copy sits one width further left, at −320.
  scene.Advance(screen, 10);
  scene.Advance(screen, 18);
  EXPECT_FLOAT_EQ(scene.ScrollLeft(0), 0.75f * 1280);
  EXPECT_FLOAT_EQ(scene.ScrollLeft(1), -0.25f * 1280);
  EXPECT_FLOAT_EQ(scene.Bob(), 0);

  scene.motionMode.SetValue(kBallScrollRight);
  scene.Advance(screen, 26);  // 16 s in all
  EXPECT_FLOAT_EQ(scene.ScrollLeft(0), 0.5f * 1280);

  scene.motionMode.SetValue(kBallBob);
  scene.Advance(screen, 34);  // 24 s: bob 0, half-way up again
  EXPECT_NEAR(scene.Bob(), 0, 1e-5);

  // Still: no bob, and the spin phase waits.
  scene.motionMode.SetValue(kBallStill);
  // In Still mode the spin accumulator must not move.
  const float phase = scene.Spin().Accumulator();
  scene.Advance(screen, 50);
  EXPECT_FLOAT_EQ(scene.Bob(), 0);
  EXPECT_FLOAT_EQ(scene.Spin().Accumulator(), phase);
}

// A hidden ball needs no scene texture and leaves the view at the user's Stretch, as the plain
// scene would.
TEST_F(GlassBallNoDevice, AHiddenBallLaysOutAndDrawsAsThePlainScene) {
  scene.ballHidden.SetValue(1);
  Prepare(DS_GlassBallLight::kBackdropPicture, kBallBob, kPositionStretch);
  EXPECT_FALSE(scene.NeedsSceneTexture());
  EXPECT_EQ(scene.PicturePosition(), kPositionStretch);
  scene.Advance(screen, 1);
  EXPECT_EQ(screen.view.position, kPositionStretch);
}

}  // namespace
}  // namespace tl::test
