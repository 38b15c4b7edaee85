#pragma once
// DS_IOF_W: the archive writer. It emits exactly the byte forms that DS_IOF_R
// reads, into a ByteSink: a growable memory buffer, or a file that appears
// under its name only when it is complete.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "archive/iof_stream.h"

namespace tl {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Put(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
};

class MemorySink final : public ByteSink {
 public:
  void Put(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Writes to a temporary file beside `path`; Commit() flushes it to disk and
// renames it over `path`. Without a successful Commit() the temporary file is
// removed and `path` is untouched, so a failed write never leaves half a file.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::filesystem::path path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Put(std::span<const std::uint8_t> bytes) override;
  bool Ok() const { return ok_; }
  // Returns false when anything failed; `path` then keeps what it had.
  bool Commit();
  // Why the first step that failed did, for a diagnostic ("no file can be
  // made in /x: No such file or directory"); empty while nothing has failed.
  const std::string& Failure() const { return failure_; }

 private:
  void Fail(const std::string& what, int error);

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  bool ok_ = false;
  std::string failure_;
};

class DS_IOF_W final : public DS_IOF_Virtual {
 public:
  explicit DS_IOF_W(ByteSink& sink) : sink_(&sink) {}

  void WriteFileRecord(const EmbeddedFile& value) override;
  void WriteBlob(const EmbeddedBlob& value) override;
  void WriteString(const ds_string& value) override;
  void WriteInt64(const std::int64_t& value) override { Put(&value, sizeof value); }
  void WriteFloat(const float& value) override { Put(&value, sizeof value); }
  void WritePoint(const Point& value) override;
  void WriteULong(const std::uint32_t& value) override { Put(&value, sizeof value); }
  void WriteUInt(const std::uint32_t& value) override { Put(&value, sizeof value); }
  void WriteByte(const std::uint8_t& value) override { Put(&value, sizeof value); }
  void WriteBool(const Flag& value) override;
  void WriteInt(const std::int32_t& value) override { Put(&value, sizeof value); }

  // False once a value was too large for its archive form (a string of 2^32 units or
  // more, a blob of 4 GiB or more); the output is then unusable.
  bool Ok() const { return ok_; }

  // A writer reads nothing: every read leaves its destination unchanged.
  void ReadFileRecord(EmbeddedFile&) override {}
  void ReadBlob(EmbeddedBlob&) override {}
  void ReadString(ds_string&) override {}
  void ReadInt64(std::int64_t&) override {}
  void ReadFloat(float&) override {}
  void ReadPoint(Point&) override {}
  void ReadULong(std::uint32_t&) override {}
  void ReadUInt(std::uint32_t&) override {}
  void ReadByte(std::uint8_t&) override {}
  void ReadBool(Flag&) override {}
  void ReadInt(std::int32_t&) override {}

 private:
  void Put(const void* data, std::size_t size);

  ByteSink* sink_;
  bool ok_ = true;
};

}  // namespace tl
