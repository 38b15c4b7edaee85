#pragma once
// ResourcePack: (type, id) → bytes, read from pack bytes that it does not own
// (a mapped file). Every offset and size is checked against the pack when it
// is parsed, so a found resource always lies inside the pack.
//
//   auto pack = res::ResourcePack::Parse(bytes);
//   if (!pack) { report(pack.error()); }
//   if (auto picture = pack->Find(res::DdsType(), 5)) { use(*picture); }

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/expected.h"
#include "platform/resources/resource_type.h"

namespace tl::res {

struct PackEntry {
  ResourceType type;
  std::uint16_t id = 0;
  std::span<const std::uint8_t> bytes;
};

class ResourcePack {
 public:
  // An empty pack.
  ResourcePack() = default;
  // Checks the whole pack; a damaged one gives the reason.
  static Expected<ResourcePack> Parse(std::span<const std::uint8_t> bytes);

  std::optional<std::span<const std::uint8_t>> Find(const ResourceType& type, std::uint32_t id) const;
  // In (type, id) order.
  const std::vector<PackEntry>& Entries() const { return entries_; }

 private:
  std::vector<PackEntry> entries_;
};

}  // namespace tl::res
