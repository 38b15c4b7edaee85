// The 3D layers drawn in a scene with the stock meshes and pictures: a clock
// read off its pixels, the two passes of transparent parts, butterflies and
// falling leaves on screen, and a mesh that cannot be loaded.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <string>

#include "drawing/mesh_draws.h"
#include "drawing/screen_view.h"
#include "drawing/vertex_formats.h"
#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "layers/objects3d/clock.h"
#include "tests/objects3d/object_scene_fixture.h"

namespace tl::test {
namespace {

// Single-precision pi, used to turn the clock's angles and the plate's quarter turn into radians.
constexpr float kPi = 3.14159265f;

// Gives the clock a fixed time so the picture does not depend on the wall clock. Only the hour and
// minute are set and every other field stays zero. At 3:30 the hour hand sits halfway between 3
// (90°) and 4 (120°), at 105°, and the minute hand points at 6, at 180°.
std::optional<std::tm> HalfPastThree() {
  std::tm time{};
  time.tm_hour = 3;
  time.tm_min = 30;
  return time;
}

// Whether the pixel is one of the hands': dark, where the dial is light.
bool IsHand(Argb color) { return ((color >> 16) & 0xFF) < 0x50 && ((color >> 8) & 0xFF) < 0x50; }

using ObjectRender = ObjectSceneTest;

// The clock is placed with extraX and extraY at 240 and 180, and the lambda below measures every
// angle around (240, 180). The test therefore relies on those two fields giving the dial's centre,
// which is also the middle of the 480 × 360 screen.
TEST_F(ObjectRender, AtHalfPastThreeTheHandsPointTheirWay) {
  MakeScene();
  DS_ClockConstructor clock;
  clock.size.SetValue(300);
  clock.placeRect.extraX.SetValue(240);
  clock.placeRect.extraY.SetValue(180);
  clock.localTime = HalfPastThree;
  Place(clock);
  const auto picture = Frame(0.1f);
  Save("clock_half_past_three");
  // A point at `fraction` of a hand's reach (hour 25, minute 32 hundredths
  // of the size) at `degrees` clockwise from 12.
  const auto at = [&](float degrees, float reach, float fraction) {
    // Distance from the centre in pixels. For example, the hour hand at fraction 0.5 gives 0.25 ×
    // 300 × 0.5 = 37.5.
    const float r = reach * 300 * fraction;
    const float a = degrees * kPi / 180;
    // Screen y grows downward, so clockwise from 12 means x gains sin(a) and y loses cos(a). For
    // 105° at r = 37.5 the point is x = 240 + 37.5 × 0.966 ≈ 276 and y = 180 + 37.5 × 0.259 ≈ 190.
    return picture.At(static_cast<int>(std::lround(240 + r * std::sin(a))),
                      static_cast<int>(std::lround(180 - r * std::cos(a))));
  };
  // Three points along each hand, so that one stray dark pixel cannot pass the test alone.
  for (const float fraction : {0.5f, 0.8f, 0.95f}) {
    SCOPED_TRACE(fraction);
    EXPECT_TRUE(IsHand(at(105, 0.25f, fraction))) << "the hour hand between 3 and 4";
    EXPECT_TRUE(IsHand(at(180, 0.32f, fraction))) << "the minute hand on 6";
    // 255° is 105° mirrored about the vertical through 12. 75° is 3 o'clock with the half-hour
    // offset taken the other way round.
    EXPECT_FALSE(IsHand(at(255, 0.25f, fraction))) << "not mirrored";
    EXPECT_FALSE(IsHand(at(75, 0.25f, fraction))) << "not turned the other way";
    // Where the minute hand would be at the full hour.
    EXPECT_FALSE(IsHand(at(0, 0.32f, fraction)));
  }
  // At 1.2 of its reach, 90 pixels out, the point lies beyond the hour hand's tip.
  EXPECT_FALSE(IsHand(at(105, 0.25f, 1.2f))) << "the hour hand ends at its tip";
  // The dial is round: its corners show the picture.
  EXPECT_LE(ColorDistance(picture.At(240 - 140, 180 - 140), kPictureColor), 2);
  // The point (180, 120) is about 85 pixels from the centre. The point (100, 40) checked above is
  // about 198 pixels away, so the two points test inside and outside the round dial.
  EXPECT_GT(ColorDistance(picture.At(240 - 60, 180 - 60), kPictureColor), 40) << "the dial's face";
}

// One plate at the middle of the screen, facing the viewer, as a draw item.
struct PlateItem {
  // The item's placedFrames holds a raw pointer to `frame`, so a PlateItem must stay where it was
  // made. A copy would still point at the original's frame.
  ObjectDrawItem item;
  DS_Frame frame;
};

TEST_F(ObjectRender, TransparentPartsShowBothSidesOpaqueOnesOne) {
  // One extra 8 × 8 picture in pure red, stored under the link the plate is loaded with.
  MakeScene({{FileLinkKey{u"red.png", 1}, PlainPng(8, 8, 0xFFFF0000)}});
  PlateItem plate;
  // Loads the red picture and the stock mesh 70 into the item. Mesh 70 is also the clock's default
  // object mesh.
  DS_3D_Obj_Ctrl::LoadDrawItem(screen, plate.item, FileLinkKey{u"red.png", 1}, FileLinkKey{u"shelfpack.dll", 70});
  ASSERT_TRUE(plate.item.mesh.vertexBuffer) << "the stock plate";
  plate.item.placedFrames = {&plate.frame};
  // The plate, 100 units across, turned to face the viewer at the centre.
  plate.frame.worldMatrix = MatrixRotationX(kPi / 2) * MatrixTranslation(240, 180, 0);
  struct Case {
    bool transparent;
    bool cullCounterClockwise;
  };
  int shown = 0;
  // Every pair of transparency and culling.
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    // The trace reads, for example, "01" for an opaque plate culled clockwise.
    SCOPED_TRACE(std::to_string(c.transparent) + std::to_string(c.cullCounterClockwise));
    plate.item.transparent = c.transparent;
    plate.frame.cullCounterClockwise = c.cullCounterClockwise;
    // Each case is a frame of its own: the background, then only the plate. The placed objects are
    // not drawn here.
    ASSERT_TRUE(device->BeginScene());
    scene->RenderBackground(screen, false);
    scene->Draw3DObject(screen, plate.item);
    ASSERT_TRUE(device->EndScene());
    // The plate counts as shown when the centre pixel is within 8 of pure red in every channel.
    const bool red = ColorDistance(gpu::test::ReadPicture(*device->GetBackBuffer()).At(240, 180), 0xFFFF0000) < 8;
    if (c.transparent) {
      EXPECT_TRUE(red) << "drawn twice, with both cullings";
    } else {
      // An opaque part is drawn once, with its frame's culling. Of the two cullings, only the one
      // that keeps the facing side shows red.
      shown += red ? 1 : 0;
    }
  }
  EXPECT_EQ(shown, 1) << "an opaque part shows one side of its faces";
  // No misuse of the device was recorded over the four frames.
  EXPECT_TRUE(misuses.empty());
}

TEST_F(ObjectRender, ButterfliesFlapAndFlyOverThePicture) {
  MakeScene();
  DS_ButterflyConstructor butterflies;
  butterflies.count.SetValue(4);
  butterflies.size.SetValue(250);
  // The view fractions are narrowed to 0.2 to 0.8 across and 0.3 to 0.7 down.
  butterflies.viewX0 = 0.2f;
  butterflies.viewX1 = 0.8f;
  butterflies.viewY0 = 0.3f;
  butterflies.viewY1 = 0.7f;
  // A fresh butterfly layer has an empty objectTexture, so the wing picture (stock 67) is set
  // here.
  butterflies.objectTexture.SetValue(FileLinkKey{u"shelfpack.dll", 67});
  Place(butterflies);
  int changed = 0, wingColored = 0, bodyColored = 0;
  // Twenty frames at 1/30 s apart let the butterflies move and flap before the frame at 0.7 s is
  // read.
  for (int frame = 1; frame <= 20; ++frame) Frame(static_cast<float>(frame) / 30);
  const auto picture = Frame(21.0f / 30);
  Save("butterflies");
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Argb c = picture.At(x, y);
      // A pixel counts as changed when any channel is more than 24 away from the background
      // picture.
      if (ColorDistance(c, kPictureColor) > 24) ++changed;
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r > 200 && g > 90 && b < 90) ++wingColored;  // yellow to orange
      if (r < 110 && g < 90 && b < 70) ++bodyColored;  // dark brown
    }
  }
  EXPECT_GT(changed, 400);
  EXPECT_GT(wingColored, 100) << "the wings' picture";
  EXPECT_GT(bodyColored, 40) << "the bodies, opaque, show their outer side";
  EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
}

// The mesh text is a 20 × 20 square in the DirectX text format, split into two triangles, with one
// texture coordinate per corner.
TEST_F(ObjectRender, LeavesFallAndTumble) {
  // A small square leaf mesh and a plain green picture, embedded.
  const std::string x =
      "xof 0303txt 0032\nMesh leaf {\n 4;\n -10;-10;0;, 10;-10;0;, 10;10;0;, -10;10;0;;\n 2;\n"
      " 3;0,1,2;, 3;0,2,3;;\n MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }\n}\n";
  MakeScene();
  DS_3D_in_2D_array_Constructor leaves;
  leaves.count.SetValue(12);
  leaves.meshFile.name = u"leaf.x";
  leaves.meshFile.bytes.assign(x.begin(), x.end());
  leaves.textureFile.name = u"leaf.png";
  leaves.textureFile.bytes = PlainPng(8, 8, 0xFF20C020);
  // A fall direction of 270 gives the direction vector (0, 1), straight down the y-down screen, as
  // the stored-form check shows.
  leaves.fallSettings.leafSize.SetValue(40);
  leaves.fallSettings.fallSpeed.SetValue(60);
  leaves.fallSettings.spin.SetValue(60);
  leaves.fallSettings.SetFallDirection(270);
  Place(leaves);
  // Finds the leaf-green pixels (within 12 of 0xFF20C020) and returns their count and mean row.
  // With no green pixel, both stay 0.
  const auto greenRows = [&](const gpu::test::Picture& picture, double& centreY, int& area) {
    double sumY = 0;
    area = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int xx = 0; xx < kWidth; ++xx) {
        if (ColorDistance(picture.At(xx, y), 0xFF20C020) < 12) {
          sumY += y;
          ++area;
        }
      }
    }
    centreY = area > 0 ? sumY / area : 0;
  };
  double firstY = 0, laterY = 0;
  int firstArea = 0, laterArea = 0;
  // The two frames are 0.1 s apart.
  greenRows(Frame(0.05f), firstY, firstArea);
  Save("leaves");
  greenRows(Frame(0.15f), laterY, laterArea);
  EXPECT_GT(firstArea, 500) << "twelve leaves of 40 pixels";
  // Rows grow downward, so a larger mean row means the leaves moved down the screen.
  EXPECT_GT(laterY, firstY) << "falling";
  // The spin turns the leaves, which changes how many pixels each leaf covers.
  EXPECT_NE(laterArea, firstArea) << "tumbling changes how much of each leaf shows";
  EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
}

// The draws the batches stand in for: one per copy (or frame) and culling,
// from the mesh's own buffers, with the same states as the scene's.
void DrawOneByOne(gpu::Device& device, const ScreenView& view, const MeshData& mesh,
                  const std::vector<const DS_Frame*>& frames, bool transparent, bool bothSidesEach) {
  // Format, vertex stream and indices are set once. Each draw then changes only the world matrix
  // and the culling.
  device.SetFVF(DX_V::PNT::kFvf);
  device.SetStreamSource(mesh.vertexBuffer, 0, sizeof(DX_V::PNT));
  device.SetIndices(mesh.indexBuffer);
  const auto draw = [&](const DS_Frame& frame, bool cullCounterClockwise) {
    view.SetWorld(&device, frame.worldMatrix);
    device.SetRenderState(gpu::RenderState::CullMode,
                          cullCounterClockwise ? gpu::Cull::CounterClockwise : gpu::Cull::Clockwise);
    device.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, mesh.vertexCount, 0, mesh.faceCount);
  };
  // Draws each copy twice in a row, with both cullings, before moving to the next copy.
  if (bothSidesEach) {
    for (const DS_Frame* frame : frames) {
      draw(*frame, true);
      draw(*frame, false);
    }
  } else {
    // Draws every frame with its own culling first. A transparent part then gets a second pass
    // over all frames with the opposite culling, so the back faces are drawn after the front ones.
    for (const DS_Frame* frame : frames) draw(*frame, static_cast<bool>(frame->cullCounterClockwise));
    if (transparent) {
      for (const DS_Frame* frame : frames) draw(*frame, !static_cast<bool>(frame->cullCounterClockwise));
    }
  }
  // Leaves culling off, so the draws that follow see no culling.
  device.SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
}

// The share of pixels that differ between two pictures by more than a
// rounding step.
double DifferingShare(const gpu::test::Picture& a, const gpu::test::Picture& b) {
  // Counts the pixels whose channels differ by more than 24 and divides by a's area. `b` must be
  // at least as large as `a`. On 480 × 360 = 172800 pixels, a share of 0.002 allows about 345
  // pixels.
  int differing = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) differing += ColorDistance(a.At(x, y), b.At(x, y)) > 24 ? 1 : 0;
  }
  return static_cast<double>(differing) / (a.width * a.height);
}

// Compares the batched frame against the same scene drawn by DrawOneByOne with the scene's states:
// the leaves with blending and both cullings per copy, and each butterfly item with its own
// culling and transparency.
TEST_F(ObjectRender, BatchedCopiesLookAsOneDrawPerCopyAndCullingWould) {
  MakeScene();
  DS_ButterflyConstructor butterflies;
  butterflies.count.SetValue(12);
  butterflies.size.SetValue(300);
  butterflies.objectTexture.SetValue(FileLinkKey{u"shelfpack.dll", 67});
  auto object = Place(butterflies);
  DS_3D_in_2D_array_Constructor leaves;
  // Five points: a 40 × 40 square and an apex 30 units out, joined by four slanted triangles. The
  // faces therefore point different ways and the culling matters.
  const std::string x =
      "xof 0303txt 0032\nMesh leaf {\n 5;\n -20;-20;0;, 20;-20;0;, 20;20;0;, -20;20;0;, 0;0;30;;\n 4;\n"
      " 3;0,1,4;, 3;1,2,4;, 3;2,3,4;, 3;3,0,4;;\n MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }\n}\n";
  leaves.count.SetValue(40);
  leaves.meshFile.name = u"leaf.x";
  leaves.meshFile.bytes.assign(x.begin(), x.end());
  leaves.textureFile.name = u"leaf.png";
  // Columns below 4 take one colour, and the others split by row into two more. Two of the three
  // colours have alpha below FF, so the leaves are partly see-through.
  leaves.textureFile.bytes = PngOf(
      8, 8, [](std::uint32_t u, std::uint32_t v) { return u < 4 ? 0xC0E03020u : (v < 4 ? 0xFF20C040u : 0x803040E0u); });
  leaves.fallSettings.leafSize.SetValue(80);
  auto falling = Place(leaves);
  const auto batched = Frame(0.4f);
  Save("batched");

  // The same frame (no advance) drawn one copy and culling at a time.
  auto& array = dynamic_cast<DS_3DObjArray&>(*object);
  // Meshes() returns a const reference. The cast lets its mesh and texture be handed to the device
  // calls.
  auto& meshes = const_cast<MeshArray&>(dynamic_cast<DS_3D_in_2D_array&>(*falling).Meshes());
  ASSERT_TRUE(device->BeginScene());
  scene->RenderBackground(screen, false);
  gpu::Device& d = *device;
  // View and projection are applied once. DrawOneByOne sets only the world matrix for each copy.
  screen.view.ApplyTransforms(&d);
  d.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  // Colour and alpha both come from argument 1 of stage 0.
  d.SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::SelectArg1);
  d.SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::SelectArg1);
  d.SetTexture(0, meshes.texture);
  std::vector<const DS_Frame*> copies;
  for (const auto& copy : meshes.frame.children) copies.push_back(copy.get());
  // The leaf copies are drawn transparent, each with both cullings back to back.
  DrawOneByOne(d, screen.view, meshes.mesh, copies, true, true);
  d.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  for (const ObjectDrawItem& item : array.Items()) {
    // Blending is on only for transparent items and is turned off after each one, so opaque items
    // draw unblended.
    if (item.transparent) d.SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    d.SetTexture(0, item.texture);
    const std::vector<const DS_Frame*> frames(item.placedFrames.begin(), item.placedFrames.end());
    DrawOneByOne(d, screen.view, item.mesh, frames, item.transparent, false);
    d.SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  }
  // The frame is finished the same way as the scene's own frame, so both pictures end in the same
  // state.
  scene->FinishFrame(screen);
  ASSERT_TRUE(device->EndScene());
  const auto oneByOne = gpu::test::ReadPicture(*device->GetBackBuffer());
  Save("one_by_one");
  // Only edge pixels may round differently: the batch moves the vertices on
  // the processor.
  EXPECT_LT(DifferingShare(batched, oneByOne), 0.002);
  EXPECT_TRUE(misuses.empty());
}

TEST_F(ObjectRender, AMeshThatCannotBeLoadedDrawsNothingAndTheShowGoesOn) {
  MakeScene();
  DS_ButterflyConstructor butterflies;
  // Resource 4242 of the stock module stands for a body mesh that cannot be loaded.
  butterflies.bodyMesh.SetValue(FileLinkKey{u"shelfpack.dll", 4242});
  butterflies.count.SetValue(2);
  auto object = Place(butterflies);
  // Two frames, so the show goes on drawing after the failed load.
  Frame(0.1f);
  Frame(0.2f);
  EXPECT_FALSE(diagnostics.empty()) << "the missing mesh is reported";
  const auto& array = dynamic_cast<DS_3DObjArray&>(*object);
  // Item 0 is the body and item 1 the wings. Only the body is left without a vertex buffer.
  EXPECT_FALSE(array.Items()[0].mesh.vertexBuffer);
  EXPECT_TRUE(array.Items()[1].mesh.vertexBuffer) << "the wings still draw";
}

}  // namespace
}  // namespace tl::test
