// The sprite batch of a particle layer on a headless device: the four
// vertices of a sprite, texture coordinates with flips and strips, the index
// pattern and its batches, counts of 0 and beyond the cap, the fill limit,
// rebuilding only on frame changes, and pictures resolved through the
// resource store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "layers/particles/animated_texture.h"
#include "layers/particles/particle_geom_array.h"
#include "layers/particles/sprite_array_obj.h"
#include "tests/particles/particle_test_support.h"

namespace tl::test {
namespace {

const FileLinkKey kDot{u"dot.png", 1};
const FileLinkKey kWide{u"wide.png", 2};
const FileLinkKey kBlink{u"blink.png", 3};

// Each of these returns one colour for every pixel, so the pictures are uniform.
Argb White(std::uint32_t, std::uint32_t) { return 0xFFFFFFFF; }
Argb Grey(std::uint32_t, std::uint32_t) { return 0xFF808080; }

class SpriteGeometryTest : public ParticleDeviceTest {
 protected:
  // With no device the fixture is skipped. Otherwise the scene is 200 × 100, and the store holds
  // an 8 × 8 dot, a 16 × 8 wide picture, and a two-frame blink whose frames last 0.5 each.
  void SetUp() override {
    ParticleDeviceTest::SetUp();
    if (IsSkipped()) return;
    SetSceneSize(200, 100);
    UseStore(StoreWithPictures({
        {kDot, {PngOf(8, 8, White)}, {}},
        {kWide, {PngOf(16, 8, White)}, {}},
        {kBlink, {PngOf(8, 8, White), PngOf(8, 8, Grey)}, {0.5f, 0.5f}},
    }));
  }

  // A still layer of `count` sprites of size 20 showing `picture`.
  static StillParticles Layer(std::uint32_t count, const FileLinkKey& picture = kDot) {
    StillParticles layer;
    layer.count.SetValue(count);
    layer.size.SetValue(20);
    layer.spriteImage.SetValue(picture);
    layer.color.SetValue(0x00336699);
    return layer;
  }
};

// Corners are listed in vertex order: bottom-left, top-left, bottom-right, top-right.
struct Corner {
  float x, y;
};
struct PlacementCase {
  const char* what;
  float posX, posY, halfWidth, halfHeight;
  Vector3 axisU, axisV;
  Corner corners[4];
};

// Vertex k is the centre plus or minus halfWidth × axisU, plus or minus halfHeight × axisV. For a
// quarter turn, vertex 0 is (50, 40) - 10 × (0, 1) + 5 × (-1, 0) = (45, 30). A negative half width
// swaps the left and right columns.
TEST_F(SpriteGeometryTest, FourVerticesAroundTheCentreAlongTheAxes) {
  const PlacementCase cases[] = {
      {"upright", 50, 40, 10, 5, {1, 0, 0}, {0, 1, 0}, {{40, 45}, {40, 35}, {60, 45}, {60, 35}}},
      {"a negative half width mirrors it",
       50,
       40,
       -10,
       5,
       {1, 0, 0},
       {0, 1, 0},
       {{60, 45}, {60, 35}, {40, 45}, {40, 35}}},
      {"turned a quarter", 50, 40, 10, 5, {0, 1, 0}, {-1, 0, 0}, {{45, 30}, {55, 30}, {45, 50}, {55, 50}}},
  };
  MadeObject<StillParticles> made = MakeObject(Layer(1), screen);
  ParticleGeomArray& batch = *made.object;
  ASSERT_EQ(batch.particles.size(), 1u);
  ASSERT_EQ(batch.vertexCount, 4u);
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleRecord& p = batch.particles[0];
    p.posX = c.posX;
    p.posY = c.posY;
    p.halfWidth = c.halfWidth;
    p.halfHeight = c.halfHeight;
    p.axisU = c.axisU;
    p.axisV = c.axisV;
    // This colour must reach every vertex unchanged.
    p.argb = 0x80996633;
    batch.BuildGeometry();
    const std::vector<DX_V::PCT> vertices = VerticesOf(batch);
    ASSERT_EQ(vertices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(vertices[i].x, c.corners[i].x) << "vertex " << i;
      EXPECT_FLOAT_EQ(vertices[i].y, c.corners[i].y) << "vertex " << i;
      EXPECT_EQ(vertices[i].z, 0.0f);
      EXPECT_EQ(vertices[i].color, 0x80996633u);
    }
  }
}

struct TexCase {
  const char* what;
  std::int32_t flipV, flipH;
  bool strip;
  std::uint32_t stripFrames;
  float u0, u1, v0, v1;  // the pairs after flips and strip
};

// Any nonzero flip value counts as set, as 5 and -1 show. A strip of n frames narrows u to 1 / n
// of the picture. A flip swaps u inside that frame. A strip of 0 frames falls back to the whole
// picture.
TEST_F(SpriteGeometryTest, TextureCoordinatesWithFlipsAndStrips) {
  const TexCase cases[] = {
      {"plain", 0, 0, false, 1, 0, 1, 0, 1},
      {"flipped vertically", 1, 0, false, 1, 0, 1, 1, 0},
      {"flipped horizontally", 0, 1, false, 1, 1, 0, 0, 1},
      {"both flips swap both pairs", 5, -1, false, 1, 1, 0, 1, 0},
      {"the first of a four-frame strip", 0, 0, true, 4, 0, 0.25f, 0, 1},
      {"a flipped strip reverses u inside the frame", 0, 1, true, 4, 0.25f, 0, 0, 1},
      {"a strip of 0 frames shows the whole picture", 0, 0, true, 0, 0, 1, 0, 1},
  };
  for (const TexCase& c : cases) {
    SCOPED_TRACE(c.what);
    StillParticles layer = Layer(1);
    layer.flipV.SetValue(c.flipV);
    layer.flipH.SetValue(c.flipH);
    layer.stripEnabled = c.strip;
    layer.stripFrames = c.stripFrames;
    MadeObject<StillParticles> made = MakeObject(layer, screen);
    made.object->BuildGeometry();
    const std::vector<DX_V::PCT> v = VerticesOf(*made.object);
    ASSERT_EQ(v.size(), 4u);
    // Bottom-left, top-left, bottom-right, top-right.
    EXPECT_EQ(v[0].u, c.u0);
    EXPECT_EQ(v[0].v, c.v1);
    EXPECT_EQ(v[1].u, c.u0);
    EXPECT_EQ(v[1].v, c.v0);
    EXPECT_EQ(v[2].u, c.u1);
    EXPECT_EQ(v[2].v, c.v1);
    EXPECT_EQ(v[3].u, c.u1);
    EXPECT_EQ(v[3].v, c.v0);
  }
}

// At rate 2 a frame lasts 0.5. The strip steps at 0.6, 1.2 and 1.8, each more than 0.5 after the
// last step. At 2.4 it wraps from frame 3 back to 0. All three sprites share one frame.
TEST_F(SpriteGeometryTest, StripFramesStepOnScaledTimeForAllSprites) {
  StillParticles layer = Layer(3);
  layer.stripEnabled = true;
  layer.stripFrames = 4;
  layer.stripRate = 2.0f;  // a frame lasts 0.5 units of scaled time
  MadeObject<StillParticles> made = MakeObject(layer, screen);
  DS_SpriteArrayObj& object = *made.object;
  // Speed 50 is real time; frames of 0.2 s: the strip moves on once more
  // than 0.5 has passed since its last move.
  const float times[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f};
  const std::uint32_t index[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0};
  for (std::size_t frame = 0; frame < std::size(times); ++frame) {
    object.Advance(screen, times[frame]);
    const std::vector<DX_V::PCT> v = VerticesOf(object);
    for (std::size_t sprite = 0; sprite < 3; ++sprite) {
      // The top-left and top-right vertices carry the frame's u edges, index / 4 and (index + 1) /
      // 4.
      EXPECT_EQ(v[sprite * 4 + 1].u, static_cast<float>(index[frame]) / 4.0f) << "frame " << frame;
      EXPECT_EQ(v[sprite * 4 + 3].u, static_cast<float>(index[frame] + 1) / 4.0f) << "frame " << frame;
    }
  }
}

// Each sprite takes four vertices and six indices, 0, 1, 2, 2, 1, 3 offset by 4 × sprite. 16384
// sprites use 65536 vertices, the most 16 bits can name. Larger layers reuse one run of indices
// and draw ceil(sprites / 16384) batches. For example, 16385 gives 2 batches, and the cap of 65536
// gives 4.
TEST_F(SpriteGeometryTest, IndicesNameFourVerticesPerSpriteWithinSixteenBits) {
  struct CountCase {
    std::uint32_t count;
    std::uint32_t sprites;  // drawn
    std::uint32_t indexed;  // sprites whose indices the buffer holds
    std::uint32_t batches;
  };
  const CountCase cases[] = {
      {2, 2, 2, 1},
      {16384, 16384, 16384, 1},
      {16385, 16385, 16384, 2},
      {4000000000u, 65536, 16384, 4},  // the cap: a count from the archive cannot exhaust memory
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.count);
    MadeObject<StillParticles> made = MakeObject(Layer(c.count), screen);
    ParticleGeomArray& batch = *made.object;
    EXPECT_EQ(batch.particles.size(), c.sprites);
    EXPECT_EQ(batch.SpriteCount(), c.sprites);
    EXPECT_EQ(batch.vertexCount, 4 * c.sprites);
    EXPECT_EQ(batch.indexedPrimitiveCount, 2 * c.sprites);
    EXPECT_EQ(batch.BatchCount(), c.batches);
    EXPECT_EQ(batch.primitiveType, gpu::PrimitiveType::TriangleList);
    const std::vector<std::uint16_t> indices = IndicesOf(batch);
    ASSERT_EQ(indices.size(), 6 * c.indexed);
    // These twelve indices are the first two sprites. The smallest case has exactly two.
    const std::vector<std::uint16_t> first(indices.begin(), indices.begin() + 12);
    EXPECT_EQ(first, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    const std::uint32_t last = c.indexed - 1;
    // The last index names the last indexed sprite's top-right vertex. For 16384 sprites that is
    // 65535.
    EXPECT_EQ(indices[6 * last + 5], 4 * last + 3);
  }
}

struct FillCase {
  const char* what;
  std::uint32_t count;
  float halfWidth, halfHeight;  // every sprite's
  std::uint32_t filled;         // sprites drawn
};

// Sixteen scenes make 320000 square pixels, which is 800 sprites of 400 each. Negative sizes count
// by magnitude. A 20 × 2 sprite costs 40, so 8000 fit. A sprite larger than the scene, or with a
// NaN size, costs the scene's 20000, so 16 fit. Empty sprites cost 0, so all are drawn.
TEST_F(SpriteGeometryTest, ALayerDrawsNoMoreThanSixteenScenesOfSpriteArea) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The scene is 200 × 100: sixteen scenes are 800 sprites of 20 × 20.
  const FillCase cases[] = {
      {"exactly at the limit", 800, 10, 10, 800},
      {"one sprite beyond it", 801, 10, 10, 800},
      {"mirrored sprites count their area", 900, -10, 10, 800},
      {"thin sprites count their area", 8000, 10, 1, 8000},
      {"a count the cap turns into 65,536", 4000000000u, 10, 10, 800},
      {"a sprite beyond the scene counts as the scene", 40, 1000, 500, 16},
      {"a size of no number counts as the scene", 40, nan, 10, 16},
      {"empty sprites cost nothing", 65536, 0, 0, 65536},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    MadeObject<StillParticles> made = MakeObject(Layer(c.count), screen);
    ParticleGeomArray& batch = *made.object;
    // Until the first build, every sprite counts as filled.
    EXPECT_EQ(batch.FilledSprites(), batch.SpriteCount()) << "all before the first build";
    for (ParticleRecord& p : batch.particles) {
      p.halfWidth = c.halfWidth;
      p.halfHeight = c.halfHeight;
    }
    batch.BuildGeometry();
    EXPECT_EQ(batch.FilledSprites(), c.filled);
    // The draw batch uses the filled count, not the layer's count.
    EXPECT_EQ(made.object->Batch().spriteCount, c.filled);
  }
}

// 1000 sprites of 20 × 20 fill 800. The last sprite still moves 10 × 0.1 per frame. Halving the
// height to 10 lets 1600 fit, so all 1000 are drawn. A height of 40 lets 400 fit. Only one line is
// printed across all four frames.
TEST_F(SpriteGeometryTest, BeyondTheFillLimitEveryParticleMovesTheDrawnOnesFollowTheAreaAndOneLineSaysSo) {
  StillParticles layer = Layer(1000);
  layer.name = u"Big flowers";
  MadeObject<StillParticles> made = MakeObject(layer, screen);
  DS_SpriteArrayObj& object = *made.object;
  ParticleRecord& last = object.particles.back();
  last.posX = 0.0f;
  last.velX = 10.0f;

  ::testing::internal::CaptureStderr();
  object.Advance(screen, 0.1f);
  EXPECT_EQ(object.FilledSprites(), 800u);
  EXPECT_FLOAT_EQ(last.posX, 1.0f) << "a sprite left undrawn still moves";
  object.Advance(screen, 0.2f);
  EXPECT_FLOAT_EQ(last.posX, 2.0f);
  // Smaller sprites: all of them fit again, frame by frame.
  for (ParticleRecord& p : object.particles) p.halfHeight = 5.0f;
  object.Advance(screen, 0.3f);
  EXPECT_EQ(object.FilledSprites(), 1000u);
  const std::vector<DX_V::PCT> vertices = VerticesOf(object);
  // The top-left vertex x is posX - halfWidth, which is 3 - 10.
  EXPECT_NEAR(vertices[999 * 4 + 1].x, 3.0f - 10.0f, 1e-4f) << "the last sprite's quad is built again";
  for (ParticleRecord& p : object.particles) p.halfHeight = 20.0f;
  object.Advance(screen, 0.4f);
  EXPECT_EQ(object.FilledSprites(), 400u);
  const std::string printed = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find("particle layer \"Big flowers\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("800 of 1000 drawn"), std::string::npos) << printed;
}

// Expired weak pointers show that both old buffers lost every owner. Three sprites need 12
// vertices and 18 indices. Particle 3, though undrawn, moves 1 + 10 × 0.1 = 2. Growing to 7 adds
// particles.
TEST_F(SpriteGeometryTest, ACountChangeReplacesBothBuffersAndKeepsExtraParticles) {
  MadeObject<StillParticles> made = MakeObject(Layer(5), screen);
  ParticleGeomArray& batch = *made.object;
  const std::weak_ptr<gpu::VertexBuffer> oldVertices = batch.vertexBuffer;
  const std::weak_ptr<gpu::IndexBuffer> oldIndices = batch.indexBuffer;
  made.layer().count.SetValue(3);
  EXPECT_TRUE(oldVertices.expired());
  EXPECT_TRUE(oldIndices.expired());
  EXPECT_EQ(batch.vertexCount, 12u);
  EXPECT_EQ(IndicesOf(batch).size(), 18u);
  EXPECT_EQ(batch.particles.size(), 5u) << "the extra particles stay (moved, not drawn)";
  batch.particles[3].posX = 1.0f;
  batch.particles[3].velX = 10.0f;
  made.object->Advance(screen, 0.1f);
  EXPECT_FLOAT_EQ(batch.particles[3].posX, 2.0f);

  made.layer().count.SetValue(7);
  EXPECT_EQ(batch.particles.size(), 7u);
  EXPECT_EQ(batch.vertexCount, 28u);
}

// A count of 0 leaves no buffers. Emptying a layer also drops its buffers but keeps its four
// particles.
TEST_F(SpriteGeometryTest, CountZeroHasNoBuffersAndDrawsNothing) {
  MadeObject<StillParticles> none = MakeObject(Layer(0), screen);
  EXPECT_EQ(none.object->vertexBuffer, nullptr);
  EXPECT_EQ(none.object->indexBuffer, nullptr);
  EXPECT_TRUE(none.object->particles.empty());
  none.object->Advance(screen, 0.1f);  // nothing to build
  EXPECT_EQ(none.object->SpriteCount(), 0u);

  MadeObject<StillParticles> emptied = MakeObject(Layer(4), screen);
  emptied.layer().count.SetValue(0);
  EXPECT_EQ(emptied.object->vertexBuffer, nullptr) << "an older batch would still be drawn";
  EXPECT_EQ(emptied.object->indexBuffer, nullptr);
  EXPECT_EQ(emptied.object->BatchCount(), 0u);
  EXPECT_EQ(emptied.object->particles.size(), 4u);
}

// Blink frames last 0.5, so the picture changes at 0.6 and 1.2. When redraw is set, vertices are
// built only then, so the left edge reads posX - 10: 110 - 10 = 100 at 0.6, and 170 - 10 = 160 at
// 1.2. Before 0.6 nothing has been built. Without redraw, the edge follows 50 + 100t - 10 every
// frame.
TEST_F(SpriteGeometryTest, RedrawOnFrameChangeOnlyKeepsTheVerticesBetweenFrameChanges) {
  for (const std::int32_t redraw : {0, 1}) {
    SCOPED_TRACE(redraw);
    StillParticles layer = Layer(1, kBlink);
    layer.redrawOnFrameChangeOnly.SetValue(redraw);
    MadeObject<StillParticles> made = MakeObject(layer, screen);
    DS_SpriteArrayObj& object = *made.object;
    ASSERT_EQ(object.frames.size(), 2u);
    ParticleRecord& p = object.particles[0];
    p.posX = 50.0f;
    p.velX = 100.0f;  // pixels per unit of scaled time
    // The frame changes once more than 0.5 s have passed: at 0.6 and 1.2.
    const float times[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f};
    const float built[] = {60, 60, 100, 100, 100, 160};  // the left edge's x, redraw set
    for (std::size_t frame = 0; frame < std::size(times); ++frame) {
      object.Advance(screen, times[frame]);
      const float left = VerticesOf(object)[1].x;
      const float expected = redraw != 0 ? built[frame] : 50.0f + 100.0f * times[frame] - 10.0f;
      if (redraw != 0 && frame < 2) {
        EXPECT_EQ(left, 0.0f) << "not built before the first frame change";
      } else {
        EXPECT_NEAR(left, expected, 1e-3f) << "frame " << frame;
      }
    }
    EXPECT_EQ(object.currentFrame, 0u);  // two changes: back to the first frame
  }
}

// A 16 × 8 picture has an aspect of 8 / 16 = 0.5, so size 20 gives half sizes of 10 and 5. The
// overlay is the store's first texture of its picture, the same object the wide layer shows. A
// missing picture leaves no frames and an aspect of 1.
TEST_F(SpriteGeometryTest, ThePictureComesFromTheResourceStore) {
  MadeObject<StillParticles> wide = MakeObject(Layer(2, kWide), screen);
  EXPECT_EQ(wide.object->frames.size(), 1u);
  EXPECT_NE(wide.object->CurrentFrameTexture(), nullptr);
  EXPECT_EQ(wide.object->pictureWidth, 16u);
  EXPECT_EQ(wide.object->pictureHeight, 8u);
  EXPECT_EQ(wide.object->pictureAspect, 0.5f);
  // Size 20 on a picture twice as wide as high: 20 × 10.
  EXPECT_EQ(wide.object->particles[0].aspect, 0.5f);
  EXPECT_EQ(wide.object->particles[0].halfWidth, 10.0f);
  EXPECT_EQ(wide.object->particles[0].halfHeight, 5.0f);
  EXPECT_EQ(wide.object->overlayTexture, nullptr);

  MadeObject<StillParticles> blink = MakeObject(Layer(1, kBlink), screen);
  EXPECT_EQ(blink.object->frames.size(), 2u);
  EXPECT_EQ(blink.object->frameDurations, (std::vector<float>{0.5f, 0.5f}));

  StillParticles withOverlay = Layer(1, kDot);
  withOverlay.overlayImage.SetValue(kWide);
  MadeObject<StillParticles> overlaid = MakeObject(withOverlay, screen);
  EXPECT_EQ(overlaid.object->overlayTexture, wide.object->frames[0]) << "the overlay's first texture, shared";

  MadeObject<StillParticles> missing = MakeObject(Layer(1, FileLinkKey{u"C:\\gone.png", 5}), screen);
  EXPECT_TRUE(missing.object->frames.empty());
  EXPECT_EQ(missing.object->CurrentFrameTexture(), nullptr);
  EXPECT_EQ(missing.object->particles[0].aspect, 1.0f);
}

// Embedded files become a sprite picture with a path, and the module name with its resource id
// becomes the overlay key. The copied layer's legacy lists are emptied, and the frames keep their
// durations.
TEST_F(SpriteGeometryTest, VersionOnePictureDataBecomesTheSpritePicture) {
  StillParticles layer = Layer(1, FileLinkKey{});
  for (Argb color : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
    EmbeddedFile frame;
    frame.name = u"C:\\frames\\spark.png";
    frame.bytes = PngOf(4, 4, [color](std::uint32_t, std::uint32_t) { return color; });
    layer.legacyFiles.push_back(frame);
  }
  layer.legacyFrameDurations = {0.1f, 0.2f, 0.3f};
  layer.legacyFile.resourceId = 40;  // an overlay from a module that is not here
  layer.legacyFile.moduleName = u"shelfpack.dll";
  MadeObject<StillParticles> made = MakeObject(layer, screen);
  const StillParticles& copy = made.layer();
  EXPECT_FALSE(copy.spriteImage.Path().empty());
  EXPECT_EQ(copy.overlayImage.Value(), (FileLinkKey{u"shelfpack.dll", 40}));
  EXPECT_TRUE(copy.legacyFiles.empty());
  EXPECT_TRUE(copy.legacyFrameDurations.empty());
  EXPECT_EQ(made.object->frames.size(), 3u);
  EXPECT_EQ(made.object->frameDurations, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(made.object->pictureWidth, 4u);
  // The archived layer is left as it was.
  EXPECT_EQ(layer.legacyFiles.size(), 3u);
}

// The picture animation alone, without a device.
TEST(AnimatedPicture, FramesStepAfterTheirDurationsAndStayInTheList) {
  struct FrameCase {
    const char* what;
    std::size_t textures;
    std::vector<float> durations;
    std::vector<float> times;
    std::vector<std::uint32_t> frames;  // currentFrame after each step
    std::vector<bool> changed;
  };
  const FrameCase cases[] = {
      {"durations switch strictly after",
       3,
       {0.5f, 0.25f, 1.0f},
       {0.5f, 0.6f, 0.8f, 0.9f, 2.0f},
       {0, 1, 1, 2, 0},
       {false, true, false, true, true}},
      {"one frame and no durations never changes", 1, {}, {1.0f, 5.0f}, {0, 0}, {false, false}},
      {"more durations than frames",
       2,
       {0.1f, 0.1f, 0.1f, 0.1f},
       {0.2f, 0.4f, 0.6f, 0.8f},
       {1, 0, 1, 0},
       {true, true, true, true}},
      {"durations without frames", 0, {0.1f, 0.1f}, {0.2f, 0.4f}, {0, 0}, {false, false}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    AnimatedTexture<ParticleGeomArray> picture;
    TextureSet set;
    set.textures.resize(c.textures);
    set.durations = c.durations;
    picture.TakePicture(set);
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      EXPECT_EQ(picture.AdvanceFrame(c.times[i]), c.changed[i]) << "step " << i;
      EXPECT_EQ(picture.currentFrame, c.frames[i]) << "step " << i;
      // The frame index never passes the texture count, and it is 0 when there are none.
      EXPECT_LE(picture.currentFrame, c.textures);
    }
  }
}

}  // namespace
}  // namespace tl::test
