/*
 * Writes archive bytes through a FileSink, which builds the file under a ".partial" name and moves
 * it into place only when Commit succeeds. Once the sink has failed, it keeps its first failure
 * message and drops further bytes. DS_IOF_W encodes strings, blobs, file records, points and
 * flags, and hands each run of bytes to the sink.
 */
#include "archive/iof_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace tl {
namespace {
constexpr std::uint8_t kStringMarker[3] = {0xFF, 0xFE, 0xFF};
constexpr std::uint8_t kLongerLength8 = 0xFF;
constexpr std::uint16_t kLongerLength16 = 0xFFFF;
}  // namespace

FileSink::FileSink(std::filesystem::path path) : path_(std::move(path)) {
  // Building the file beside its target keeps an interrupted write from leaving a partial file
  // under the real name. It also keeps the rename at Commit within the same folder.
  temporary_ = path_;
  temporary_ += ".partial";
  file_ = std::fopen(temporary_.c_str(), "wb");
  ok_ = file_ != nullptr;
  if (!ok_) {
    const std::filesystem::path folder = temporary_.parent_path();
    Fail("no file can be made in " + (folder.empty() ? std::string(".") : folder.string()), errno);
  }
}

void FileSink::Fail(const std::string& what, int error) {
  ok_ = false;
  // Only the first failure message is kept. An error of 0 adds no system text.
  if (failure_.empty()) failure_ = what + (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

FileSink::~FileSink() {
  // An open file here means Commit never ran, so the unfinished file is closed and deleted.
  if (file_ != nullptr) {
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void FileSink::Put(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) {  // closed by Commit (or never opened): the bytes would be lost
    Fail("written to after it was closed", 0);
    return;
  }
  if (!ok_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail("writing failed", errno);
}

bool FileSink::Commit() {
  if (file_ == nullptr) {
    Fail("committed twice, or never made", 0);
    return false;
  }
  // Flush, fsync and close run in this order, so the data is on disk before the rename shows it
  // under the real name. fclose runs even after a failure, to release the handle.
  if (ok_ && std::fflush(file_) != 0) Fail("writing failed", errno);
  if (ok_ && ::fsync(::fileno(file_)) != 0) Fail("writing to the disk failed", errno);
  if (std::fclose(file_) != 0 && ok_) Fail("writing failed", errno);
  file_ = nullptr;
  std::error_code error;
  if (ok_) {
    std::filesystem::rename(temporary_, path_, error);
    if (error) Fail("the written file cannot take its place", error.value());
  }
  if (!ok_) {
    std::filesystem::remove(temporary_, error);
    return false;
  }
  return true;
}

void DS_IOF_W::Put(const void* data, std::size_t size) { sink_->Put({static_cast<const std::uint8_t*>(data), size}); }

void DS_IOF_W::WriteString(const ds_string& value) {
  Put(kStringMarker, sizeof kStringMarker);
  // The shortest of the three length forms that holds the length.
  const std::size_t length = value.size();
  // A length below 255 takes one byte. 255 escapes to a 16-bit length, and 0xFFFF escapes to a
  // 32-bit one. For example, 300 units are written as FF followed by 300 in two bytes.
  if (length < kLongerLength8) {
    const auto length8 = static_cast<std::uint8_t>(length);
    Put(&length8, sizeof length8);
  } else {
    Put(&kLongerLength8, sizeof kLongerLength8);
    if (length < kLongerLength16) {
      const auto length16 = static_cast<std::uint16_t>(length);
      Put(&length16, sizeof length16);
    } else {
      Put(&kLongerLength16, sizeof kLongerLength16);
      if (length > std::numeric_limits<std::uint32_t>::max()) ok_ = false;
      const auto length32 = static_cast<std::uint32_t>(length);
      Put(&length32, sizeof length32);
    }
  }
  // The text follows as raw UTF-16 code units, two bytes each, with no terminator.
  Put(value.data(), value.size() * sizeof(char16_t));
}

void DS_IOF_W::WriteBlob(const EmbeddedBlob& value) {
  if (value.bytes.size() > std::numeric_limits<std::uint32_t>::max()) ok_ = false;
  const auto size = static_cast<std::uint32_t>(value.bytes.size());
  // A blob is its 32-bit size, then the bytes, then its name as a string. WriteFileRecord puts the
  // resource id and module name before it.
  WriteULong(size);
  Put(value.bytes.data(), value.bytes.size());
  WriteString(value.name);
}

void DS_IOF_W::WriteFileRecord(const EmbeddedFile& value) {
  WriteInt(value.resourceId);
  WriteString(value.moduleName);
  WriteBlob(value);
}

void DS_IOF_W::WritePoint(const Point& value) {
  WriteInt(value.x);
  WriteInt(value.y);
}

void DS_IOF_W::WriteBool(const Flag& value) {
  const std::uint8_t byte = value.Byte();
  Put(&byte, sizeof byte);
}

}  // namespace tl
