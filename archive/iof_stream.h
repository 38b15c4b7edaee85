#pragma once
// DS_IOF_Virtual: the typed stream that every archived class reads itself from
// and writes itself to. Little-endian, no padding, no lengths of items.
//
// The write half does nothing here; DS_IOF_W implements it. The read half is
// implemented by DS_IOF_R. Besides the primitives, a stream keeps the first
// problem met while reading (end of data, or an unknown class name), so that a
// loader can refuse a damaged project instead of playing garbage.

#include <cstdint>
#include <optional>
#include <string>

#include "archive/ds_string.h"
#include "archive/embedded_file.h"
#include "archive/primitives.h"

namespace tl {

struct ReadFault {
  enum class Kind { EndOfData, UnknownClass };
  Kind kind = Kind::EndOfData;
  std::uint64_t offset = 0;  // bytes from the start of the archive
  ds_string item;            // the class being read (or the unknown name)
};

// The fault in words, with its offset and item, e.g. `unknown class name
// "DS_Foo" at offset 417`.
std::string DescribeFault(const ReadFault& fault);

class DS_IOF_Virtual {
 public:
  virtual ~DS_IOF_Virtual() = default;

  virtual void WriteFileRecord(const EmbeddedFile&) {}
  virtual void WriteBlob(const EmbeddedBlob&) {}
  virtual void WriteString(const ds_string&) {}
  virtual void WriteInt64(const std::int64_t&) {}
  virtual void WriteFloat(const float&) {}
  virtual void WritePoint(const Point&) {}
  virtual void WriteULong(const std::uint32_t&) {}
  virtual void WriteUInt(const std::uint32_t&) {}
  virtual void WriteByte(const std::uint8_t&) {}
  virtual void WriteBool(const Flag&) {}
  virtual void WriteInt(const std::int32_t&) {}

  // Each read delivers the whole value or leaves the destination unchanged.
  virtual void ReadFileRecord(EmbeddedFile& out) = 0;
  virtual void ReadBlob(EmbeddedBlob& out) = 0;
  virtual void ReadString(ds_string& out) = 0;
  virtual void ReadInt64(std::int64_t& out) = 0;
  virtual void ReadFloat(float& out) = 0;
  virtual void ReadPoint(Point& out) = 0;
  virtual void ReadULong(std::uint32_t& out) = 0;
  virtual void ReadUInt(std::uint32_t& out) = 0;
  virtual void ReadByte(std::uint8_t& out) = 0;
  virtual void ReadBool(Flag& out) = 0;
  virtual void ReadInt(std::int32_t& out) = 0;

  // Diagnostics. A reader is told which item it is inside (by ReadItemHeader), and
  // of class names that no registry knows; it keeps the first fault.
  virtual void EnterItem(const ds_string& /*className*/) {}
  virtual void ReportUnknownClass(const ds_string& /*className*/) {}
  virtual std::optional<ReadFault> Fault() const { return std::nullopt; }

 protected:
  DS_IOF_Virtual() = default;
  DS_IOF_Virtual(const DS_IOF_Virtual&) = default;
  DS_IOF_Virtual& operator=(const DS_IOF_Virtual&) = default;
};

}  // namespace tl
