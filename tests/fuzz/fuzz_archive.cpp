// Feeds arbitrary bytes to the archive reader and the item factory.
//
// Input: one byte n, then n "program" bytes choosing which reads to make, then the
// archive bytes they read from. Any crash, sanitizer report, allocation beyond the
// input or endless loop is a fault.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "archive/factory.h"
#include "archive/guid.h"
#include "archive/iof_reader.h"
#include "archive/item.h"
#include "archive/resource_buffer.h"

namespace tl {
namespace {

// A small item family with a count-driven list, like the archive's slide and layer lists.
class FuzzItem {
 public:
  virtual ~FuzzItem() = default;
};

class FuzzList final : public FuzzItem {
 public:
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
    std::uint32_t count = 0;
    stream.ReadULong(count);
    // Stop at the first fault: a stored count is never trusted.
    for (std::uint32_t i = 0; i < count && !stream.Fault(); ++i) {
      ds_string name;
      stream.ReadString(name);
      names.push_back(std::move(name));
    }
    if (version >= 2) stream.ReadBool(flag);
  }
  std::vector<ds_string> names;
  Flag flag;
};

class FuzzRecord final : public FuzzItem {
 public:
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
    stream.ReadFileRecord(record);
    if (version >= 3) {
      ds_string text;
      stream.ReadString(text);
      (void)GuidFromString(text);
    }
  }
  EmbeddedFile record;
};

using FuzzFactory = IOF_Virtual_ReaderII<FuzzItem>;

const ClassRegistry<FuzzFactory>& Registry() {
  static const auto registry = [] {
    ClassRegistry<FuzzFactory> r;
    static constexpr IOF_Virtual_ReaderT_II<FuzzList, FuzzItem> listFactory{};
    static constexpr IOF_Virtual_ReaderT_II<FuzzRecord, FuzzItem> recordFactory{};
    r.Register(u"List", listFactory);
    r.Register(u"Record", recordFactory);
    return r;
  }();
  return registry;
}

void RunProgram(std::span<const std::uint8_t> program, std::span<const std::uint8_t> archive) {
  ResourceBuffer buffer(archive);
  DS_IOF_ResourceReader reader(buffer);
  ds_string header;
  buffer.ReadString(header);
  (void)ToUtf8(header);

  for (const std::uint8_t op : program) {
    switch (op % 14) {
      case 0: {
        std::uint32_t v = 0;
        reader.ReadULong(v);
        break;
      }
      case 1: {
        std::uint32_t v = 0;
        reader.ReadUInt(v);
        break;
      }
      case 2: {
        std::int32_t v = 0;
        reader.ReadInt(v);
        break;
      }
      case 3: {
        float v = 0;
        reader.ReadFloat(v);
        break;
      }
      case 4: {
        std::int64_t v = 0;
        reader.ReadInt64(v);
        break;
      }
      case 5: {
        Point v;
        reader.ReadPoint(v);
        break;
      }
      case 6: {
        Flag v;
        reader.ReadBool(v);
        break;
      }
      case 7: {
        std::uint8_t v = 0;
        reader.ReadByte(v);
        break;
      }
      case 8: {
        ds_string v;
        reader.ReadString(v);
        (void)FromUtf8(ToUtf8(v));
        break;
      }
      case 9: {
        EmbeddedBlob v;
        reader.ReadBlob(v);
        break;
      }
      case 10: {
        EmbeddedFile v;
        reader.ReadFileRecord(v);
        break;
      }
      case 11: {
        (void)ReadRegistered(reader, Registry());
        break;
      }
      case 12: {
        (void)ReadGuid(reader);
        break;
      }
      case 13: {
        std::uint32_t count = 0;
        std::vector<std::uint32_t> values;
        if (buffer.ReadULong(count)) buffer.ReadULongArray(values, count);
        break;
      }
    }
    if (buffer.Offset() > buffer.Size()) std::abort();
    if (reader.Fault() && reader.Fault()->kind == ReadFault::Kind::EndOfData && !buffer.AtEnd())
      std::abort();  // after running into the end, nothing more may be read
  }
}

}  // namespace
}  // namespace tl

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t programSize = std::min<std::size_t>(data[0], size - 1);
  const std::span<const std::uint8_t> program(data + 1, programSize);
  const std::span<const std::uint8_t> archive(data + 1 + programSize, size - 1 - programSize);
  tl::RunProgram(program, archive);
  return 0;
}
