/*
 * Builds the on-disk photo folder the folder-show tests read, from one synthetic upright picture
 * whose colours come from PhotoColorAt. The constructor makes that picture once and writes it as a
 * JPEG, as a sideways JPEG tagged with an EXIF orientation, and as a PNG in the "more" sub-folder,
 * beside a non-image file named like a JPEG and a text file. The folder lives under the system
 * temporary directory for the object's lifetime and is removed by the destructor.
 */
#include "tests/slide_show/photo_folder_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/image/exif_orientation.h"
#include "platform/image/png_encode.h"
#include "tests/image/image_fixtures.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

DecodedImage UprightPhoto() {
  DecodedImage image;
  image.width = kPhotoWidth;
  image.height = kPhotoHeight;
  image.pitch = kPhotoWidth * 4;
  ImageFrame frame;
  for (std::uint32_t y = 0; y < kPhotoHeight; ++y) {
    for (std::uint32_t x = 0; x < kPhotoWidth; ++x) {
      const std::uint32_t argb = PhotoColorAt(x, y);
      // Bytes are stored blue, green, red, alpha, taken from the low byte of the ARGB value
      // upward; red 0xFFFF0000 becomes 00 00 FF FF.
      frame.pixels.insert(frame.pixels.end(), {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
                                               static_cast<std::uint8_t>(argb >> 16), 0xFF});
    }
  }
  image.frames.push_back(std::move(frame));
  return image;
}

Bytes JpegOf(const DecodedImage& image) {
  Bytes rgb;
  // The i + 3 bound reads only whole four-byte pixels.
  for (std::size_t i = 0; i + 3 < image.frames[0].pixels.size(); i += 4) {
    const auto& p = image.frames[0].pixels;
    // Reorders the stored blue, green, red back to red, green, blue and drops alpha, as
    // JpegInput::Rgb expects.
    rgb.insert(rgb.end(), {p[i + 2], p[i + 1], p[i]});
  }
  return EncodeJpeg(image.width, image.height, JpegInput::Rgb, rgb);
}

}  // namespace

std::uint32_t PhotoColorAt(std::uint32_t x, std::uint32_t y) {
  // Bottom half blue; the top half splits at x = 32, so (10, 5) is red and (40, 5) green.
  if (y >= kPhotoHeight / 2) return 0xFF0000FF;
  return x < kPhotoWidth / 2 ? 0xFFFF0000 : 0xFF00FF00;
}

PhotoFolder::PhotoFolder(const std::string& name)
    : folder_(fs::temp_directory_path() / ("tl-" + name + "-" + std::to_string(::getpid()))) {
  // Clears leftovers from an earlier run with the same name and id, so each file starts fresh.
  fs::remove_all(folder_);
  fs::create_directories(folder_ / "more");
  const DecodedImage upright = UprightPhoto();
  WriteFile(folder_ / "a-landscape.jpg", JpegOf(upright));
  // The sensor's rows of a camera on its side: turning them clockwise shows the photo.
  const DecodedImage sideways = Upright(upright, ExifOrientation::TurnedAnticlockwise);
  WriteFile(folder_ / "B-on-its-side.JPG", WithExifOrientation(JpegOf(sideways), 6, true));
  WriteFile(folder_ / "c-broken.jpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
  WriteFile(folder_ / "notes.txt", Bytes{'h', 'i'});
  // value() assumes the PNG encode succeeds.
  WriteFile(folder_ / "more" / "d-inside.png", EncodePng(upright).value());
}

PhotoFolder::~PhotoFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing if removal fails.
  fs::remove_all(folder_, ignored);
}

}  // namespace tl::test
