#include "platform/resources/resource_pack.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/resources/pack_format.h"

namespace tl::res {
namespace {

template <class T>
T Load(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Whether [offset, offset + size) lies inside a pack of `packSize` bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t packSize) {
  return offset <= packSize && size <= packSize - offset;
}

Error Damaged(std::string what) { return Error{"damaged resource pack: " + std::move(what)}; }

bool ByTypeAndId(const PackEntry& a, const PackEntry& b) {
  if (a.type != b.type) return a.type < b.type;
  return a.id < b.id;
}

}  // namespace

Expected<ResourcePack> ResourcePack::Parse(std::span<const std::uint8_t> bytes) {
  using namespace format;
  if (bytes.size() < kHeaderSize) return Damaged("shorter than its header");
  if (std::memcmp(bytes.data(), kPackMagic.data(), kPackMagic.size()) != 0) {
    return Error{"not a resource pack"};
  }
  const auto version = Load<std::uint32_t>(bytes, 8);
  if (version != kVersion) return Damaged("format version " + std::to_string(version));
  const auto count = Load<std::uint32_t>(bytes, 12);
  if (count > (bytes.size() - kHeaderSize) / kEntrySize) {
    return Damaged(std::to_string(count) + " entries do not fit");
  }

  ResourcePack pack;
  pack.entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + std::size_t{i} * kEntrySize;
    const auto typeNumber = Load<std::uint32_t>(bytes, at);
    const auto nameOffset = Load<std::uint32_t>(bytes, at + 4);
    const auto nameSize = Load<std::uint32_t>(bytes, at + 8);
    const auto id = Load<std::uint32_t>(bytes, at + 12);
    const auto dataOffset = Load<std::uint64_t>(bytes, at + 16);
    const auto dataSize = Load<std::uint64_t>(bytes, at + 24);
    const std::string where = "entry " + std::to_string(i) + ": ";

    std::optional<ResourceType> type;
    if (nameSize == 0) {
      if (typeNumber == 0 || typeNumber > 0xFFFF) return Damaged(where + "type number " + std::to_string(typeNumber));
      type = ResourceType::Number(static_cast<std::uint16_t>(typeNumber));
    } else {
      if (typeNumber != 0) return Damaged(where + "both a type number and a type name");
      if (!Inside(nameOffset, nameSize, bytes.size())) return Damaged(where + "type name outside the pack");
      type = ResourceType::Named(std::string_view(reinterpret_cast<const char*>(bytes.data()) + nameOffset, nameSize));
      if (!type) return Damaged(where + "type name is not a plain name");
    }
    if (id > kMaxResourceId) return Damaged(where + "id " + std::to_string(id));
    if (!Inside(dataOffset, dataSize, bytes.size())) return Damaged(where + "bytes outside the pack");
    pack.entries_.push_back(
        PackEntry{std::move(*type), static_cast<std::uint16_t>(id),
                  bytes.subspan(static_cast<std::size_t>(dataOffset), static_cast<std::size_t>(dataSize))});
  }

  // Writers sort the directory; a reader does not rely on it, but two entries
  // with the same key would make a lookup depend on the order.
  std::stable_sort(pack.entries_.begin(), pack.entries_.end(), ByTypeAndId);
  const auto twin =
      std::adjacent_find(pack.entries_.begin(), pack.entries_.end(),
                         [](const PackEntry& a, const PackEntry& b) { return a.type == b.type && a.id == b.id; });
  if (twin != pack.entries_.end()) {
    return Damaged("two entries for " + twin->type.Describe() + " " + std::to_string(twin->id));
  }
  return pack;
}

std::optional<std::span<const std::uint8_t>> ResourcePack::Find(const ResourceType& type, std::uint32_t id) const {
  if (id > kMaxResourceId) return std::nullopt;
  const PackEntry probe{type, static_cast<std::uint16_t>(id), {}};
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), probe, ByTypeAndId);
  if (found == entries_.end() || found->type != type || found->id != id) return std::nullopt;
  return found->bytes;
}

}  // namespace tl::res
