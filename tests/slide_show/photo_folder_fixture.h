#pragma once
// A folder of photos for the folder-show tests, written at run time: a
// landscape photo, the same photo stored as a camera on its side writes it
// (turned, with the EXIF orientation that turns it back), a broken file named
// like a JPEG, a text file, and a PNG in a sub-folder.
//
// Upright, every photo shows three colour blocks: red at the top left, green
// at the top right, blue along the bottom half; it is twice as wide as high.

#include <cstdint>
#include <filesystem>

namespace tl::test {

inline constexpr std::uint32_t kPhotoWidth = 64;
inline constexpr std::uint32_t kPhotoHeight = 32;

class PhotoFolder {
 public:
  explicit PhotoFolder(const std::string& name);
  ~PhotoFolder();
  PhotoFolder(const PhotoFolder&) = delete;
  PhotoFolder& operator=(const PhotoFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// What the photo shows at (x, y) of its upright picture, as 0xAARRGGBB.
std::uint32_t PhotoColorAt(std::uint32_t x, std::uint32_t y);

}  // namespace tl::test
