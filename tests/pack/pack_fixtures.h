#pragma once
// Shared pieces of the packer's tests: a private folder, files in it, tiny
// pictures, archives of projects built in code.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/pack/project.h"

namespace tl::test {

using Bytes = std::vector<std::uint8_t>;

// A new empty folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
Bytes ReadFile(const std::filesystem::path& path);

// A PNG of width × height pixels of one colour.
Bytes TinyPng(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0xFF3366CC);

// The archive of `project`, which must be writable.
Bytes ArchiveOf(const pack::Project& project);

}  // namespace tl::test
