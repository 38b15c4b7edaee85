#pragma once
// ResourceBuffer: the byte source under an archive reader.
//
// Memory mode reads a block that it does not own (a resource that stays valid for
// the whole run); file mode reads a file. Both know their end before the first read.
//
// End of data: a read that would pass the end delivers nothing, leaves the
// destination unchanged and moves the cursor to the end, so that every later read
// delivers nothing too (the behaviour of a file stream after a short read). The
// buffer remembers where the first such read began, so that a loader can tell a
// truncated archive from a complete one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "archive/ds_string.h"
#include "archive/embedded_file.h"

namespace tl {

class ResourceBuffer {
 public:
  ResourceBuffer() = default;
  explicit ResourceBuffer(std::span<const std::uint8_t> memory, std::shared_ptr<const void> owner = {}) {
    SetMemory(memory, std::move(owner));
  }

  // Memory mode over `memory`; the cursor starts at its first byte. With an
  // owner that keeps `memory` alive, blobs read are pieces of it, not copies.
  void SetMemory(std::span<const std::uint8_t> memory, std::shared_ptr<const void> owner = {});
  // File mode. Returns false (and leaves the buffer empty) when the file cannot be opened.
  bool OpenFile(const std::filesystem::path& path);
  void CloseFile();

  // Copies k bytes to `dest` and advances, or, when fewer than k remain, copies
  // nothing and runs into the end (above). Returns whether the bytes were delivered.
  bool Read(void* dest, std::size_t k);
  // Advances past k bytes without copying them (same end rule).
  bool Skip(std::size_t k);

  std::uint64_t Offset() const { return offset_; }
  std::uint64_t Size() const { return size_; }
  std::uint64_t Remaining() const { return size_ - offset_; }
  bool AtEnd() const { return offset_ == size_; }

  // Where the first read past the end began, if one happened. For a value made of
  // several parts (a string, a blob, a file record) that is where the value began.
  std::optional<std::uint64_t> OverrunOffset() const { return overrunOffset_; }

  // Decoders of the archive forms, for readers of resource containers that do not
  // go through a DS_IOF_R. Each returns whether the whole value was delivered; a
  // value that runs into the end changes nothing of its destination.
  bool ReadString(ds_string& out);
  bool ReadULong(std::uint32_t& out) { return Read(&out, sizeof out); }
  bool ReadULongArray(std::vector<std::uint32_t>& out, std::uint32_t count);
  bool ReadBlob(EmbeddedBlob& out);
  bool ReadFileRecord(EmbeddedFile& out);

 private:
  struct ValueStart {
    std::uint64_t offset;
    bool overrunBefore;
  };
  ValueStart BeginValue() const { return {offset_, overrunOffset_.has_value()}; }
  bool EndValue(ValueStart start, bool delivered);
  bool DecodeString(ds_string& out);
  bool DecodeBlob(EmbeddedBlob& out);
  void RunIntoEnd();

  const std::uint8_t* memory_ = nullptr;  // set in memory mode
  std::shared_ptr<const void> memoryOwner_;
  std::ifstream file_;                    // open in file mode
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  std::optional<std::uint64_t> overrunOffset_;
};

}  // namespace tl
