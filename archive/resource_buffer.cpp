#include "archive/resource_buffer.h"

#include <bit>
#include <cstring>

namespace tl {

static_assert(std::endian::native == std::endian::little, "the archive is little-endian and is read by plain copies");

namespace {
// The three length forms of an archive string.
constexpr std::uint8_t kLongerLength8 = 0xFF;
constexpr std::uint16_t kLongerLength16 = 0xFFFF;
constexpr std::size_t kStringMarkerBytes = 3;
}  // namespace

void ResourceBuffer::SetMemory(std::span<const std::uint8_t> memory, std::shared_ptr<const void> owner) {
  CloseFile();
  memory_ = memory.data();
  memoryOwner_ = std::move(owner);
  size_ = memory.size();
  offset_ = 0;
  overrunOffset_.reset();
}

bool ResourceBuffer::OpenFile(const std::filesystem::path& path) {
  CloseFile();
  memory_ = nullptr;
  memoryOwner_.reset();
  size_ = 0;
  offset_ = 0;
  overrunOffset_.reset();
  std::error_code error;
  const auto fileSize = std::filesystem::file_size(path, error);
  if (error) return false;
  file_.open(path, std::ios::binary);
  if (!file_) return false;
  size_ = fileSize;
  return true;
}

void ResourceBuffer::CloseFile() {
  if (file_.is_open()) file_.close();
}

void ResourceBuffer::RunIntoEnd() {
  if (!overrunOffset_) overrunOffset_ = offset_;
  offset_ = size_;
}

bool ResourceBuffer::Read(void* dest, std::size_t k) {
  if (k > Remaining()) {
    RunIntoEnd();
    return false;
  }
  if (k == 0) return true;
  if (memory_ != nullptr) {
    std::memcpy(dest, memory_ + offset_, k);
  } else if (file_.is_open()) {
    // Read into scratch first so that a file that shrank under us still leaves
    // the destination unchanged.
    std::vector<char> scratch(k);
    if (!file_.read(scratch.data(), static_cast<std::streamsize>(k))) {
      RunIntoEnd();
      return false;
    }
    std::memcpy(dest, scratch.data(), k);
  } else {
    return false;  // no source at all: nothing to deliver, nothing to advance
  }
  offset_ += k;
  return true;
}

bool ResourceBuffer::Skip(std::size_t k) {
  if (k > Remaining()) {
    RunIntoEnd();
    return false;
  }
  if (memory_ == nullptr && file_.is_open()) {
    file_.seekg(static_cast<std::streamoff>(k), std::ios::cur);
  } else if (memory_ == nullptr) {
    return false;
  }
  offset_ += k;
  return true;
}

bool ResourceBuffer::EndValue(ValueStart start, bool delivered) {
  if (!delivered && !start.overrunBefore) overrunOffset_ = start.offset;
  return delivered;
}

bool ResourceBuffer::ReadString(ds_string& out) {
  const ValueStart start = BeginValue();
  return EndValue(start, DecodeString(out));
}

bool ResourceBuffer::DecodeString(ds_string& out) {
  if (!Skip(kStringMarkerBytes)) return false;  // the marker is never looked at
  std::uint8_t length8 = 0;
  if (!Read(&length8, sizeof length8)) return false;
  std::uint32_t length = length8;
  if (length8 == kLongerLength8) {
    std::uint16_t length16 = 0;
    if (!Read(&length16, sizeof length16)) return false;
    length = length16;
    if (length16 == kLongerLength16 && !Read(&length, sizeof length)) return false;
  }
  if (length == 0) return true;  // an empty string leaves the destination as it was

  // Check before allocating: a hostile length must not reserve more than exists.
  const std::uint64_t bytes = std::uint64_t{length} * sizeof(char16_t);
  if (bytes > Remaining()) {
    RunIntoEnd();
    return false;
  }
  ds_string units(length, u'\0');
  if (!Read(units.data(), static_cast<std::size_t>(bytes))) return false;
  // An embedded zero unit ends the text; the units after it were consumed anyway.
  units.resize(std::char_traits<char16_t>::length(units.c_str()));
  out = std::move(units);
  return true;
}

bool ResourceBuffer::ReadULongArray(std::vector<std::uint32_t>& out, std::uint32_t count) {
  const std::uint64_t bytes = std::uint64_t{count} * sizeof(std::uint32_t);
  if (bytes > Remaining()) {
    RunIntoEnd();
    return false;
  }
  std::vector<std::uint32_t> values(count);
  if (!Read(values.data(), static_cast<std::size_t>(bytes))) return false;
  out = std::move(values);
  return true;
}

bool ResourceBuffer::ReadBlob(EmbeddedBlob& out) {
  const ValueStart start = BeginValue();
  return EndValue(start, DecodeBlob(out));
}

// Decodes into locals and assigns only a complete blob, so that a name cut off
// by the end does not leave new bytes under the old name.
bool ResourceBuffer::DecodeBlob(EmbeddedBlob& out) {
  std::uint32_t size = 0;
  if (!Read(&size, sizeof size)) return false;
  if (size > Remaining()) {  // never allocate for bytes that are not there
    RunIntoEnd();
    return false;
  }
  SharedBytes bytes;
  if (memory_ != nullptr && memoryOwner_) {
    bytes = SharedBytes(memoryOwner_, std::span(memory_ + offset_, size));
    if (!Skip(size)) return false;
  } else {
    std::vector<std::uint8_t> copy(size);
    if (!Read(copy.data(), size)) return false;
    bytes = std::move(copy);
  }
  ds_string name = out.name;  // an empty stored name keeps the old one
  if (!DecodeString(name)) return false;
  out.bytes = std::move(bytes);
  out.name = std::move(name);
  return true;
}

bool ResourceBuffer::ReadFileRecord(EmbeddedFile& out) {
  const ValueStart start = BeginValue();
  std::int32_t resourceId = 0;
  ds_string moduleName = out.moduleName;  // an empty stored module keeps the old one
  EmbeddedBlob blob;
  blob.name = out.name;
  const bool delivered = Read(&resourceId, sizeof resourceId) && DecodeString(moduleName) && DecodeBlob(blob);
  if (delivered) {
    out.resourceId = resourceId;
    out.moduleName = std::move(moduleName);
    static_cast<EmbeddedBlob&>(out) = std::move(blob);
  }
  return EndValue(start, delivered);
}

}  // namespace tl
