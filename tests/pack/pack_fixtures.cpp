/*
 * Builds the packer tests' inputs: a unique folder that mkdtemp creates under the test temp
 * directory and that is removed with its contents on destruction, binary file writes that create
 * missing parent folders, whole-file reads, single-colour PNGs encoded from a one-frame image, and
 * archives of projects built in code, with any write error thrown as an exception.
 */
#include "tests/pack/pack_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "platform/image/png_encode.h"

namespace tl::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / "tl-pack-XXXXXX").string();
  // mkdtemp fills in the six X's in place, so the pattern has to be a writable buffer that ends
  // with them.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The check comes after the write, so a file that failed to open is reported here too.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes TinyPng(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pitch = width * 4;
  image.hasAlpha = true;
  image.frames.resize(1);
  for (std::uint32_t i = 0; i < width * height; ++i) {
    // Each pixel is pushed as four bytes, lowest byte of argb first: for the default 0xFF3366CC
    // the shifts 0, 8, 16 and 24 give CC, 66, 33, FF, which fills the width * 4 pitch.
    for (const int shift : {0, 8, 16, 24}) image.frames[0].pixels.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  return *EncodePng(image);
}

Bytes ArchiveOf(const pack::Project& project) {
  auto bytes = pack::WriteProject(project);
  if (!bytes) throw std::runtime_error(bytes.error());
  return *bytes;
}

}  // namespace tl::test
