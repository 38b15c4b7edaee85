// A picture written into its texture a band of rows at a time: the texture
// ends up exactly as the upload in one go makes it, level by level, whatever
// the band, the format or a texture left over from another picture.

#include "platform/gpu/picture_upload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/picture_texture.h"
#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {
namespace {

// width × height pixels of `format` that differ from row to row and column to column.
std::shared_ptr<const DecodedImage> Pattern(PixelFormat format, std::uint32_t width, std::uint32_t height,
                                            std::uint8_t seed) {
  // Builds a one-frame picture whose rows are packed with no padding, so the pitch is exactly one
  // row's bytes: 13 for A8 at width 13 and 148 for A8R8G8B8 at width 37, which is what the row
  // budgets below are measured against.
  auto image = std::make_shared<DecodedImage>();
  image->format = format;
  image->width = width;
  image->height = height;
  image->pitch = width * static_cast<std::uint32_t>(BytesPerPixel(format));
  image->frames.resize(1);
  std::vector<std::uint8_t>& pixels = image->frames[0].pixels;
  pixels.resize(static_cast<std::size_t>(image->pitch) * height);
  // Each byte is truncated to 8 bits; the i / 13 term shifts the otherwise 256-byte period of i *
  // 7 so neighbouring rows differ, and the seed makes two pictures of one shape differ (with seed
  // 3, byte 13 is 91 + 1 + 3 = 95).
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 13 + seed);
  return image;
}

// Every level's texels, as read back.
std::vector<std::vector<std::byte>> Levels(Texture& texture) {
  std::vector<std::vector<std::byte>> levels;
  // Levels are read from 0 upwards, so comparing two results also checks that the level counts
  // agree.
  for (int level = 0; level < texture.LevelCount(); ++level) levels.push_back(texture.GetSurfaceLevel(level)->ReadBack());
  return levels;
}

// Levels is passed unchanged to both Start and CreateTextureFromImage; 0 is the case named as the
// full chain.
struct BandCase {
  const char* name;
  PixelFormat format;
  std::uint32_t width, height;
  int levels;
  std::size_t budget;  // bytes a step may send
  int steps;           // Continue calls until complete
};

TEST_F(GpuTest, AnUploadInBandsMakesTheSameTextureAsOneInOneGo) {
  // Each expected step count is ceil(height / rows per budget): 740 bytes holds five 148-byte
  // rows, so 23 rows take 5 calls; 52 bytes holds four 13-byte A8 rows, so 9 rows take 3; budgets
  // of 1 and 10 bytes still send one row, so the counts equal the heights 23 and 4.
  const BandCase cases[] = {
      {"colour, one row a step, full chain", PixelFormat::A8R8G8B8, 37, 23, 0, 1, 23},
      {"colour, five rows a step", PixelFormat::A8R8G8B8, 37, 23, 0, 37 * 4 * 5, 5},
      {"colour, a budget short of one row still sends a row", PixelFormat::A8R8G8B8, 16, 4, 1, 10, 4},
      {"colour, everything in one step", PixelFormat::A8R8G8B8, 37, 23, 3, 1 << 20, 1},
      {"alpha, odd rows of 13 bytes", PixelFormat::A8, 13, 9, 0, 13 * 4, 3},
      {"bump map", PixelFormat::V8U8, 10, 6, 1, 10 * 2 * 4, 2},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = Pattern(c.format, c.width, c.height, 3);
    const auto whole = CreateTextureFromImage(*device, *image, c.levels);
    ASSERT_NE(whole, nullptr);
    auto upload = PictureUpload::Start(*device, image, c.levels);
    ASSERT_TRUE(upload);
    int steps = 0;
    // Continue returns true once the upload is complete, so steps counts only the false returns
    // and steps + 1 is the number of calls; the cap of 1000 keeps an upload that never completes
    // from hanging the test.
    while (!upload->Continue(c.budget)) {
      ++steps;
      ASSERT_LT(steps, 1000);
    }
    EXPECT_EQ(steps + 1, c.steps);
    ASSERT_NE(upload->Target(), nullptr);
    EXPECT_EQ(upload->Target()->LevelCount(), whole->LevelCount());
    // Comparing against a texture uploaded in one go checks every level, not just the top one the
    // rows were sent to.
    EXPECT_EQ(Levels(*upload->Target()), Levels(*whole));
  }
}

TEST_F(GpuTest, FinishingAnUploadHalfWaySendsTheRest) {
  const auto image = Pattern(PixelFormat::A8R8G8B8, 20, 30, 9);
  auto upload = PictureUpload::Start(*device, image, 0);
  ASSERT_TRUE(upload);
  // 560 bytes is seven 80-byte rows of the 30, so the first call cannot complete the upload.
  EXPECT_FALSE(upload->Continue(20 * 4 * 7));
  EXPECT_FALSE(upload->Complete());
  upload->Finish();
  EXPECT_TRUE(upload->Complete());
  EXPECT_EQ(Levels(*upload->Target()), Levels(*CreateTextureFromImage(*device, *image, 0)));
}

TEST_F(GpuTest, ASpareTextureOfTheSameShapeIsWrittenOverAndAnotherIsNot) {
  const auto earlier = Pattern(PixelFormat::A8R8G8B8, 24, 16, 1);
  const auto later = Pattern(PixelFormat::A8R8G8B8, 24, 16, 2);
  auto first = PictureUpload::Start(*device, earlier, 1);
  ASSERT_TRUE(first);
  first->Finish();
  // The finished texture becomes the spare handed to the next Start.
  const std::shared_ptr<Texture> spare = first->Target();

  // Same width, height, format and level count as the spare, so the upload targets the spare
  // itself and must overwrite every texel left by the earlier picture.
  auto second = PictureUpload::Start(*device, later, 1, spare);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Target(), spare);
  // Three 96-byte rows per call; the empty body only drives the upload to completion.
  while (!second->Continue(24 * 4 * 3)) {
  }
  EXPECT_EQ(Levels(*second->Target()), Levels(*CreateTextureFromImage(*device, *later, 1)));

  struct Misfit {
    const char* name;
    std::shared_ptr<const DecodedImage> image;
    int levels;
  };
  // Each misfit differs from the spare in exactly one of height, format or level count.
  const Misfit misfits[] = {
      {"another size", Pattern(PixelFormat::A8R8G8B8, 24, 17, 2), 1},
      {"another format", Pattern(PixelFormat::A8, 24, 16, 2), 1},
      {"other levels", later, 0},
  };
  for (const Misfit& misfit : misfits) {
    SCOPED_TRACE(misfit.name);
    auto upload = PictureUpload::Start(*device, misfit.image, misfit.levels, spare);
    ASSERT_TRUE(upload);
    // A misfit gets a new texture rather than the spare, yet still ends up identical to a one-go
    // upload.
    EXPECT_NE(upload->Target(), spare);
    upload->Finish();
    EXPECT_EQ(Levels(*upload->Target()), Levels(*CreateTextureFromImage(*device, *misfit.image, misfit.levels)));
  }
  // A render target never takes a picture.
  auto target = device->CreateTexture(24, 16, 1, Usage::RenderTarget, Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(TextureFitsImage(*target, *later, 1));
}

TEST_F(GpuTest, NothingStartsWithoutPixels) {
  EXPECT_FALSE(PictureUpload::Start(*device, nullptr, 1));
  auto empty = std::make_shared<DecodedImage>();
  EXPECT_FALSE(PictureUpload::Start(*device, empty, 1));
  // The copy keeps format, size and pitch, so only the cleared frame list can make Start refuse
  // it.
  auto noFrames = std::make_shared<DecodedImage>(*Pattern(PixelFormat::A8R8G8B8, 4, 4, 0));
  noFrames->frames.clear();
  EXPECT_FALSE(PictureUpload::Start(*device, noFrames, 1));
}

TEST_F(GpuTest, RowsOutsideTheLevelOrShortOfTexelsAreRefused) {
  // With 0 levels the 8 × 4 texture has a full chain, so level 1 is 4 × 2 with 16-byte rows.
  auto texture = device->CreateTexture(8, 4, 0, Usage::Static, Format::A8R8G8B8);
  ASSERT_NE(texture, nullptr);
  // 128 bytes, enough for all four 32-byte rows of level 0.
  const std::vector<std::byte> rows(8 * 4 * 4, std::byte{0x5A});
  struct RowsCase {
    const char* name;
    int level, firstRow, rowCount;
    std::size_t bytes, pitch;
    bool written;
  };
  // Refusals by the numbers: rows 3 and 4 run past a 4-row level; 2 rows at pitch 32 need 64 bytes
  // but only 40 are given; a pitch of 16 is shorter than the 32 bytes of an 8-texel row.
  const RowsCase cases[] = {
      {"all four rows", 0, 0, 4, rows.size(), 32, true},
      {"the last row", 0, 3, 1, 32, 32, true},
      {"past the last row", 0, 3, 2, 64, 32, false},
      {"a negative first row", 0, -1, 1, 32, 32, false},
      {"no rows", 0, 0, 0, 32, 32, false},
      {"a level's own rows", 1, 1, 1, 16, 16, true},
      {"a level that is not there", 9, 0, 1, 32, 32, false},
      {"fewer texels than the rows need", 0, 0, 2, 40, 32, false},
      {"a pitch shorter than a row", 0, 0, 1, 32, 16, false},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first c.bytes bytes are passed, so the check is against the span's real length.
    EXPECT_EQ(texture->WriteRows(c.level, c.firstRow, c.rowCount, std::span(rows).first(c.bytes), c.pitch), c.written);
  }
}

}  // namespace
}  // namespace tl::gpu::test
