// The water-ring scene: the grid and its strip, the damping, the drops and
// the simulation, the settings that would break them, the stored form, and
// rings refracting a picture on a headless device.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"
#include "platform/crt/rand.h"
#include "platform/gpu/headless.h"
#include "scenes/water_ring_light.h"
#include "tests/scenes/scene_test_support.h"

namespace tl::test {
namespace {

TEST(WaterSurface, GridSizesFollowThePictureAndStayWithinSixteenBitIndices) {
  struct Case {
    float aspect, rowFactor, columnFactor;
    std::uint32_t columns, rows;
  };
  for (const Case& c : {Case{0.75f, 1, 1, 128, 96}, Case{0.75f, 2, 2, 170, 384}, Case{0.5625f, 1, 1, 128, 72},
                        Case{0.01f, 1, 1, 128, 4}, Case{0.0f, 1, 1, 128, 128}, Case{0.75f, 1e9f, 1, 4, 16384},
                        Case{0.75f, 1, 1e9f, 4, 16384}}) {
    SCOPED_TRACE(std::to_string(c.aspect) + " " + std::to_string(c.rowFactor) + " " + std::to_string(c.columnFactor));
    WaterSurface surface;
    surface.SizeGrid(c.aspect, c.rowFactor, c.columnFactor);
    EXPECT_EQ(surface.Columns(), c.columns);
    EXPECT_EQ(surface.Rows(), c.rows);
    EXPECT_LE(surface.VertexCount(), 65536u);
    EXPECT_EQ(surface.Strip().size(), surface.IndexCount());
    for (const std::uint16_t index : surface.Strip()) ASSERT_LT(index, surface.VertexCount());
    surface.AddDrop();  // an inner point always exists
  }
}

TEST(WaterSurface, TheDefaultGridIsTheOneOfTheStoredProjects) {
  WaterSurface surface;
  surface.SizeGrid(0.75f, 1, 1);
  EXPECT_FLOAT_EQ(surface.Width(), 40);
  EXPECT_FLOAT_EQ(surface.Height(), 30);
  EXPECT_EQ(surface.VertexCount(), 12288u);
  EXPECT_EQ(surface.IndexCount(), 24576u);
  // The strip starts along the top edge, two rows at a time, and covers
  // every point.
  EXPECT_EQ(surface.Strip()[0], 0);
  EXPECT_EQ(surface.Strip()[1], 128);
  EXPECT_EQ(surface.Strip()[2], 1);
  const std::set<std::uint16_t> used(surface.Strip().begin(), surface.Strip().end());
  EXPECT_EQ(used.size(), 12288u);
}

TEST(WaterSurface, DampingFromCalmnessStaysBelowOne) {
  struct Case {
    std::uint32_t calmness;
    float damping;
  };
  for (const Case& c : {Case{0, 0.9f}, Case{49, 0.9882f}, Case{50, 0.99f}, Case{100, 0.999f}, Case{105, 0.9999f},
                        Case{200, 0.9999f}, Case{std::numeric_limits<std::uint32_t>::max(), 0.9999f}}) {
    EXPECT_NEAR(WaterSurface::DampingOf(c.calmness), c.damping, 1e-6f) << c.calmness;
  }
}

TEST(WaterSurface, ADropMakesRingsThatSpreadAndDieAwayWhileTheBorderStaysStill) {
  ResetRandForTests();
  WaterSurface surface;
  surface.SizeGrid(1.0f, 1, 1);
  surface.dropSize = 0.45f;
  surface.AddDrop();
  const auto energy = [&] {
    double sum = 0;
    for (const auto& cell : surface.Cells()) sum += std::fabs(cell.height) + std::fabs(cell.velocity);
    return sum;
  };
  std::vector<double> energies;
  for (int frame = 0; frame < 2000; ++frame) {
    for (int pass = 0; pass < 4; ++pass) surface.Step();
    if (frame % 500 == 0) energies.push_back(energy());
  }
  EXPECT_GT(energies[0], 0);
  for (std::size_t i = 1; i < energies.size(); ++i) EXPECT_LT(energies[i], energies[i - 1]) << "dies away";
  const std::uint32_t last = surface.Columns() - 1;
  for (std::uint32_t j = 0; j < surface.Rows(); ++j) {
    EXPECT_FLOAT_EQ(surface.Cells()[j * surface.Columns()].velocity, 0);
    EXPECT_FLOAT_EQ(surface.Cells()[j * surface.Columns() + last].velocity, 0);
  }
}

TEST(WaterSurface, TheMeshOfAFlatSurfaceShowsThePictureShrunkAboutItsCentre) {
  WaterSurface surface;
  surface.SizeGrid(0.75f, 1, 1);
  std::vector<DX_V::PNCT> vertices(surface.VertexCount());
  surface.WriteMesh(vertices, Vector3{0, 120, 0});
  const DX_V::PNCT& centre = vertices[48 * 128 + 64];
  EXPECT_NEAR(centre.u, 0.5f, 0.01f);
  EXPECT_NEAR(centre.v, 0.5f, 0.01f);
  EXPECT_LT(centre.color >> 24, 8u) << "seen straight on, the water adds no shade";
  const DX_V::PNCT& corner = vertices[0];
  EXPECT_GT(corner.u, 0.0f);
  EXPECT_LT(corner.u, 0.1f);
  for (const DX_V::PNCT& vertex : vertices) {
    ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
  }
  // A picture far wider than 2.55 : 1 sends the outer rays past the bottom:
  // they stop where they come nearest, finite.
  WaterSurface wide;
  wide.SizeGrid(0.1f, 1, 1);
  std::vector<DX_V::PNCT> wideVertices(wide.VertexCount());
  wide.WriteMesh(wideVertices, Vector3{0, 120, 0});
  for (const DX_V::PNCT& vertex : wideVertices) ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
}

TEST(WaterSurface, TheRefractionTableBendsLikeWater) {
  const RefractionTable& table = WaterRefraction();
  EXPECT_NEAR(table[0].scale, -0.75f, 1e-3f);
  EXPECT_NEAR(table[0].bend, 1.333f * std::sqrt(1 - 0.75f * 0.75f), 1e-3f);
  EXPECT_EQ(table[0].color, 0xFD000000u);  // 255³ ÷ 65536 = 253 as alpha
  EXPECT_EQ(table[255].color, 0u);
}

TEST(WaterRingStoredForm, WrittenAndReadBackAndCutAnywhereWithoutHarm) {
  DS_WaterRingLight scene;
  scene.waveSpeed.SetValue(10);
  scene.calmness.SetValue(70);
  scene.dropRate.SetValue(60);
  scene.layersUnderWater.SetValue(1);
  const Bytes bytes = Written(scene);
  const auto read = [&](std::size_t length, bool& fault) {
    ResourceBuffer buffer{std::span<const std::uint8_t>(bytes).first(length)};
    DS_IOF_ResourceReader reader(buffer);
    auto made = std::make_unique<DS_WaterRingLight>();
    made->ReadItem(reader, ReadItemHeader(reader).version);
    fault = reader.Fault().has_value();
    return made;
  };
  bool fault = true;
  const auto whole = read(bytes.size(), fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(whole->calmness.Value(), 70u);
  EXPECT_FLOAT_EQ(whole->dropRate.Derived(), 1.0f) << "applied";
  EXPECT_EQ(whole->layersUnderWater.Value(), 1);
  EXPECT_EQ(Written(*whole), bytes);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    read(length, fault);
    ASSERT_TRUE(fault) << "cut at " << length;
  }
  // Version 1 stores only layers under water and the scene: the defaults stay.
  MemorySink sink;
  DS_IOF_W w(sink);
  WriteItemHeader(w, DS_WaterRingLight::kClassName, 1);
  w.WriteInt(1);
  DS_2D_Light().Write(w);
  const Bytes old = sink.Take();
  ResourceBuffer buffer(old);
  DS_IOF_ResourceReader reader(buffer);
  DS_WaterRingLight v1;
  v1.ReadItem(reader, ReadItemHeader(reader).version);
  EXPECT_FALSE(reader.Fault().has_value());
  EXPECT_EQ(v1.layersUnderWater.Value(), 1);
  EXPECT_EQ(v1.calmness.Value(), 50u);
}

class WaterRingScene : public SceneDeviceTest {};

TEST_F(WaterRingScene, DropsFallAtTheirRateAndRingsBendThePicture) {
  const Bytes picture = PngOf(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
    return ((x / 8 + y / 8) % 2 == 0) ? 0xFF203040u : 0xFFD0D8E0u;
  });
  UseStore(StoreWithPictures({{FileLinkKey{u"pool.png", 1}, picture}}));
  DS_WaterRingLight scene;
  scene.PictureLink().SetValue(FileLinkKey{u"pool.png", 1});
  scene.Camera().motion.SetValue(0);
  scene.dropStrength.SetValue(100);
  scene.CreateDeviceResources(screen);
  scene.Resize(screen, 1, 1);
  scene.Resize(screen, kWidth, kHeight);
  scene.ArmCamera();
  scene.RestoreDeviceResources(screen);
  // One drop every 2 s: none at 1.9 s after the last, one after 2 s.
  scene.Advance(screen, 1.9f);
  EXPECT_EQ(scene.LastDropTime(), 0);
  scene.Advance(screen, 2.1f);
  EXPECT_FLOAT_EQ(scene.LastDropTime(), 2.1f);
  scene.Advance(screen, 1.0f);  // time went back: the next drop waits
  EXPECT_FLOAT_EQ(scene.LastDropTime(), 1.0f);
  ASSERT_TRUE(device->BeginScene());
  scene.RenderSlide(screen, {});
  scene.FinishFrame(screen);
  ASSERT_TRUE(device->EndScene());
  const auto drawn = BackBuffer();
  gpu::test::WritePng(drawn, "water_rings.png");
  int light = 0, dark = 0;
  for (const gpu::Argb pixel : drawn.pixels) (((pixel >> 16) & 0xFF) > 0x80 ? light : dark) += 1;
  EXPECT_GT(light, 1000) << "the picture shows through the water";
  EXPECT_GT(dark, 1000);
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

// The water drawn by the real scene: one lit strip over the whole output,
// showing the picture where it is flat and a specular highlight added to the
// picture's colour on the flanks of ripples.
TEST_F(WaterRingScene, TheLitWaterCoversTheOutputAndGlintsOnRipples) {
  constexpr gpu::Argb kGrey = 0xFF606060;
  UseStore(StoreWithPictures(
      {{FileLinkKey{u"grey.png", 1}, PngOf(kWidth, kHeight, [](std::uint32_t, std::uint32_t) { return kGrey; })}}));
  DS_WaterRingLight scene;
  scene.PictureLink().SetValue(FileLinkKey{u"grey.png", 1});
  scene.Camera().motion.SetValue(0);
  scene.dropRate.SetValue(0);
  scene.CreateDeviceResources(screen);
  scene.Resize(screen, 1, 1);
  scene.Resize(screen, kWidth, kHeight);
  scene.ArmCamera();
  scene.RestoreDeviceResources(screen);
  const auto draw = [&] {
    scene.Advance(screen, 0.1f);
    EXPECT_TRUE(device->BeginScene());
    scene.RenderSlide(screen, {});
    scene.FinishFrame(screen);
    EXPECT_TRUE(device->EndScene());
    return BackBuffer();
  };
  const auto brightest = [](const gpu::test::Picture& picture) {
    int most = 0;
    for (const gpu::Argb pixel : picture.pixels) most = std::max(most, static_cast<int>((pixel >> 8) & 0xFF));
    return most;
  };
  // Flat water: the picture everywhere (at most a faint sheen of the light
  // on it), no hole where the strip would have missed a cell.
  for (auto& cell : scene.Surface().Cells()) cell = {};
  const auto flat = draw();
  int covered = 0;
  for (const gpu::Argb pixel : flat.pixels) covered += static_cast<int>((pixel >> 8) & 0xFF) >= 0x60 - 2;
  EXPECT_EQ(covered, kWidth * kHeight) << "one strip covers the whole output";
  EXPECT_LE(brightest(flat), 0x60 + 40);
  // Ripples: their flanks turn towards the light and glint.
  const std::uint32_t columns = scene.Surface().Columns();
  auto cells = scene.Surface().Cells();
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const auto i = static_cast<float>(c % columns), j = static_cast<float>(c / columns);
    cells[c].height = 1.5f * std::sin(i * 0.35f) * std::sin(j * 0.35f);
  }
  const auto rippled = draw();
  gpu::test::WritePng(rippled, "water_glints.png");
  EXPECT_GT(brightest(rippled), brightest(flat) + 80) << "a highlight on the ripples";
  EXPECT_TRUE(misuses.empty()) << misuses.front();
}

}  // namespace
}  // namespace tl::test
