#pragma once
// DS_IOF_R: the archive reader over a ResourceBuffer that it does not own.

#include "archive/iof_stream.h"
#include "archive/resource_buffer.h"

namespace tl {

// What ReadFloat does with a stored NaN or infinity. Whatever plays a project
// takes the field's default; tools that show and rewrite an archive as it is
// (the packer's dump) keep the stored bits.
enum class NonFiniteFloats { UseDefault, Exact };

template <class Buffer>
class DS_IOF_R;

template <>
class DS_IOF_R<ResourceBuffer> final : public DS_IOF_Virtual {
 public:
  explicit DS_IOF_R(ResourceBuffer& buffer, NonFiniteFloats nonFinite = NonFiniteFloats::UseDefault)
      : buffer_(&buffer), nonFinite_(nonFinite) {}

  void ReadFileRecord(EmbeddedFile& out) override { Note(buffer_->ReadFileRecord(out)); }
  void ReadBlob(EmbeddedBlob& out) override { Note(buffer_->ReadBlob(out)); }
  void ReadString(ds_string& out) override { Note(buffer_->ReadString(out)); }
  void ReadInt64(std::int64_t& out) override { Note(buffer_->Read(&out, sizeof out)); }
  // A stored NaN or infinity leaves `out` (the field's default) unchanged and
  // is reported on standard error with its offset and item (NonFiniteFloats::UseDefault).
  void ReadFloat(float& out) override;
  void ReadPoint(Point& out) override;
  void ReadULong(std::uint32_t& out) override { Note(buffer_->Read(&out, sizeof out)); }
  void ReadUInt(std::uint32_t& out) override { Note(buffer_->Read(&out, sizeof out)); }
  void ReadByte(std::uint8_t& out) override { Note(buffer_->Read(&out, sizeof out)); }
  void ReadBool(Flag& out) override { Note(buffer_->Read(&out.Byte(), 1)); }
  void ReadInt(std::int32_t& out) override { Note(buffer_->Read(&out, sizeof out)); }

  void EnterItem(const ds_string& className) override { currentItem_ = className; }
  void ReportUnknownClass(const ds_string& className) override;
  std::optional<ReadFault> Fault() const override { return fault_; }

  ResourceBuffer& Buffer() const { return *buffer_; }

 private:
  void Note(bool delivered);
  void ReportNonFinite(float value, std::uint64_t offset);

  ResourceBuffer* buffer_;
  NonFiniteFloats nonFinite_;
  ds_string currentItem_;
  std::optional<ReadFault> fault_;
  std::uint32_t nonFiniteCount_ = 0;
};

using DS_IOF_ResourceReader = DS_IOF_R<ResourceBuffer>;

}  // namespace tl
