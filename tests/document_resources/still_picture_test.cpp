// Still pictures that a scene prepares apart from the store: which links are
// one, the size and turn the layout gets from the header alone, and bytes
// that the worker shares or reads itself, whole after the store is gone.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/base/diagnostic_text.h"
#include "tests/document_resources/doc_res_fixtures.h"
#include "tests/image/image_fixtures.h"
#include "tests/resources/temp_folder.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A JPEG of width × height grey pixels.
Bytes Jpeg(std::uint32_t width, std::uint32_t height) {
  return EncodeJpeg(width, height, JpegInput::Grey, Bytes(std::size_t{width} * height, 0x80));
}

// `jpeg` with segments the size of large EXIF blocks and colour profiles
// (APP2, `kilobytes` in all) between its EXIF segment and its frame header.
Bytes WithLargeSegments(const Bytes& jpeg, std::size_t kilobytes) {
  constexpr std::size_t kSegmentLength = 1022;  // with its marker: one kilobyte
  // After the start marker and the EXIF segment that follows it.
  const std::size_t exifLength = std::size_t{jpeg[4]} << 8 | jpeg[5];
  const auto at = jpeg.begin() + static_cast<std::ptrdiff_t>(4 + exifLength);
  Bytes padding;
  for (std::size_t i = 0; i < kilobytes; ++i) {
    padding.insert(padding.end(), {0xFF, 0xE2, kSegmentLength >> 8, kSegmentLength & 0xFF});
    padding.insert(padding.end(), kSegmentLength - 2, 0);
  }
  Bytes out(jpeg.begin(), at);
  out.insert(out.end(), padding.begin(), padding.end());
  out.insert(out.end(), at, jpeg.end());
  return out;
}

Bytes BytesOf(const StillPicture& still) {
  const auto bytes = still.bytes();
  if (!bytes) return {};
  return Bytes(bytes->begin(), bytes->end());
}

TEST(StillPictures, EmbeddedStillPicturesAreFoundByTheirHeaderAndShareTheirRecordsBytes) {
  const FileLinkKey still{u"photo.png", 1};
  const FileLinkKey module{u"shelfpack.dll", 5};
  const FileLinkKey animation{u"walk.png", 2};
  const FileLinkKey broken{u"broken.png", 3};
  StoreSpec spec;
  spec.pictures = {
      {still, {DiskRecord("photo.png", Png(12, 6))}},
      {module, {ModuleRecord("shelfpack.dll", 5, Png(8, 8))}},
      {animation, {DiskRecord("walk.png", Png(4, 4)), DiskRecord("walk.png", Png(4, 4))}},
      {broken, {DiskRecord("broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3})}},
  };
  StoreUnderTest fixture;
  auto store = fixture.Read(StoreBytes(spec));

  const StillPicture* found = store->FindStillPicture(still);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->size, (ImageSize{12, 6}));
  EXPECT_EQ(found->orientation, ExifOrientation::AsStored) << "pictures inside projects are shown as stored";
  const auto shared = found->bytes();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->data(), store->EmbeddedFiles().at(still).front().bytes.data()) << "shared, not copied";
  EXPECT_EQ(store->FindStillPicture(still), found) << "the header is read once";

  // The store's way: module pictures, animations, pictures whose header does not read.
  for (const FileLinkKey& other : {module, animation, broken, FileLinkKey{u"nothing.png", 9}}) {
    EXPECT_EQ(store->FindStillPicture(other), nullptr) << DiagnosticText(other.path);
  }
  EXPECT_EQ(fixture.device.texturesMade, 0) << "finding decodes nothing";

  // The worker's bytes stay whole after the store is gone.
  const PictureBytes held = found->bytes;
  const Bytes expected = Png(12, 6);
  store.reset();
  const auto after = held();
  ASSERT_TRUE(after);
  EXPECT_EQ(Bytes(after->begin(), after->end()), expected);
}

TEST(StillPictures, AFolderShowsPicturesAreReadFromTheDiskUprightOnlyWhenAsked) {
  const TempFolder folder;
  const Bytes sideways = WithExifOrientation(Jpeg(8, 16), 6, true);
  WriteFile(folder.Path() / "sideways.jpg", sideways);
  WriteFile(folder.Path() / "upright.png", Png(10, 4));
  WriteFile(folder.Path() / "broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 2});
  WriteFile(folder.Path() / "profiled.jpg", WithLargeSegments(sideways, 200));
  WriteFile(folder.Path() / "overgrown.jpg", WithLargeSegments(sideways, 300));
  struct Case {
    const char* file;
    std::optional<ImageSize> size;  // nothing: the store's way
    ExifOrientation orientation;
  };
  const Case cases[] = {
      {"sideways.jpg", ImageSize{16, 8}, ExifOrientation::TurnedClockwise},
      {"upright.png", ImageSize{10, 4}, ExifOrientation::AsStored},
      {"broken.jpg", std::nullopt, ExifOrientation::AsStored},
      {"profiled.jpg", ImageSize{16, 8}, ExifOrientation::TurnedClockwise},  // its header after 200 KB
      {"overgrown.jpg", std::nullopt, ExifOrientation::AsStored},            // after 300 KB: read whole by the store
      {"missing.jpg", std::nullopt, ExifOrientation::AsStored},
  };
  for (const auto policy : {DS_DocResManager::DiskPictures::ReadUpright, DS_DocResManager::DiskPictures::Never}) {
    RecordingDevice device;
    DS_DocResManager store(device, ModuleSource{}, [](const std::string&) {});
    store.SetDiskPictures(policy);
    for (const Case& c : cases) {
      const fs::path path = folder.Path() / c.file;
      const StillPicture* found = store.FindStillPicture({FromUtf8(path.string()), 1});
      if (policy == DS_DocResManager::DiskPictures::Never || !c.size) {
        EXPECT_EQ(found, nullptr) << c.file;
        continue;
      }
      ASSERT_NE(found, nullptr) << c.file;
      EXPECT_EQ(found->size, *c.size) << c.file << ": the size shown, turned by its orientation";
      EXPECT_EQ(found->orientation, c.orientation) << c.file;
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(BytesOf(*found), Bytes(std::istreambuf_iterator<char>(in), {})) << c.file;
    }
    EXPECT_EQ(device.texturesMade, 0);
  }
}

TEST(StillPictures, AFileThatGoesAfterItsHeaderWasReadFailsOnTheWorker) {
  const TempFolder folder;
  const fs::path path = folder.Path() / "gone.png";
  WriteFile(path, Png(6, 6));
  RecordingDevice device;
  DS_DocResManager store(device, ModuleSource{}, [](const std::string&) {});
  store.SetDiskPictures(DS_DocResManager::DiskPictures::ReadUpright);
  const StillPicture* found = store.FindStillPicture({FromUtf8(path.string()), 1});
  ASSERT_NE(found, nullptr);
  fs::remove(path);
  const auto bytes = found->bytes();
  ASSERT_FALSE(bytes);
  EXPECT_NE(bytes.error(), "");
}

}  // namespace
}  // namespace tl::test
