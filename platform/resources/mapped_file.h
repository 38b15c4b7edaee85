#pragma once
// A whole regular file mapped read-only into memory. The mapping stays at the
// same address when the object is moved, so views into it survive a move.
// (A file cut short by another process while it is mapped would end this one
// with SIGBUS; the files mapped here are our own packs and executables, which
// are replaced by renaming, never rewritten in place.)

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/base/expected.h"

namespace tl::res {

class MappedFile {
 public:
  MappedFile() = default;
  static Expected<MappedFile> Open(const std::filesystem::path& path);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void Unmap();

  const std::uint8_t* data_ = nullptr;  // null for an empty file
  std::size_t size_ = 0;
};

}  // namespace tl::res
