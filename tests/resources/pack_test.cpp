// Resource packs: the round trip through the writer and the reader, and packs
// damaged in every field that the reader must check.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources/pack_format.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resource_module.h"
#include "platform/resources/resource_pack.h"

namespace tl::res {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

ResourceType Dds() { return DdsType(); }

TEST(ResourcePackTest, RoundTripFindsEveryResourceByTypeAndId) {
  PackWriter writer;
  writer.Add(Dds(), 5, Text("picture five"));
  writer.Add(Dds(), 107, Text("a project"));
  writer.Add(ResourceType::Number(kRtRcdata), 5, Text("an effect with the same id"));
  writer.Add(*ResourceType::Named("WAVE"), 65535, Bytes{});
  writer.Add(Dds(), 5, Text("picture five, replaced"));
  EXPECT_EQ(writer.Count(), 4u);

  const Bytes bytes = writer.Bytes();
  const auto pack = ResourcePack::Parse(bytes);
  ASSERT_TRUE(pack) << pack.error();
  ASSERT_EQ(pack->Entries().size(), 4u);

  const auto text = [&](const ResourceType& type, std::uint32_t id) -> std::string {
    const auto found = pack->Find(type, id);
    if (!found) return "(none)";
    return std::string(found->begin(), found->end());
  };
  EXPECT_EQ(text(Dds(), 5), "picture five, replaced");
  EXPECT_EQ(text(Dds(), 107), "a project");
  EXPECT_EQ(text(ResourceType::Number(kRtRcdata), 5), "an effect with the same id");
  EXPECT_EQ(text(*ResourceType::Named("wave"), 65535), "") << "type names ignore case";
  EXPECT_EQ(text(Dds(), 6), "(none)");
  EXPECT_EQ(text(ResourceType::Number(kRtRcdata), 107), "(none)");
  EXPECT_EQ(text(Dds(), 65536 + 5), "(none)") << "ids are 16-bit: no wrap-around";

  for (const auto& entry : pack->Entries()) {
    const auto offset = static_cast<std::size_t>(entry.bytes.data() - bytes.data());
    EXPECT_EQ(offset % format::kAlignment, 0u) << entry.type.Describe() << " " << entry.id;
  }
}

TEST(ResourcePackTest, EmptyPackFindsNothing) {
  const Bytes bytes = PackWriter().Bytes();
  const auto pack = ResourcePack::Parse(bytes);
  ASSERT_TRUE(pack) << pack.error();
  EXPECT_TRUE(pack->Entries().empty());
  EXPECT_FALSE(pack->Find(Dds(), 5));
}

TEST(ResourcePackTest, ResourceTypesParseAsManifestsWriteThem) {
  EXPECT_EQ(ParseResourceType("RT_RCDATA"), ResourceType::Number(10));
  EXPECT_EQ(ParseResourceType("RT_STRING"), ResourceType::Number(6));
  EXPECT_EQ(ParseResourceType("RT_ICON"), ResourceType::Number(3));
  EXPECT_EQ(ParseResourceType("RT_GROUP_ICON"), ResourceType::Number(14));
  EXPECT_EQ(ParseResourceType("10"), ResourceType::Number(10));
  EXPECT_EQ(ParseResourceType("dds"), DdsType());
  for (const char* bad : {"", "0", "65536", "1x", "two words", "caf\xc3\xa9"}) {
    EXPECT_FALSE(ParseResourceType(bad)) << bad;
  }
  EXPECT_EQ(ResourceIdFromStamp(2), 2);
  EXPECT_FALSE(ResourceIdFromStamp(-1));
  EXPECT_FALSE(ResourceIdFromStamp(65536));
}

// A valid pack of two entries, one named and one numbered, to damage.
Bytes TwoEntryPack() {
  PackWriter writer;
  writer.Add(Dds(), 5, Text("five"));
  writer.Add(ResourceType::Number(kRtRcdata), 77, Text("seventy-seven"));
  return writer.Bytes();
}

template <class T>
void Put(Bytes& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}
std::uint32_t Get32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Entry i's fields, at their offsets in the directory.
constexpr std::size_t Entry(std::size_t i) { return format::kHeaderSize + i * format::kEntrySize; }
constexpr std::size_t kTypeNumber = 0, kNameOffset = 4, kNameSize = 8, kId = 12, kDataOffset = 16, kDataSize = 24;

struct DamageCase {
  const char* what;
  std::function<void(Bytes&)> damage;
};

TEST(ResourcePackTest, DamagedPacksAreRefused) {
  // Entry 0 is the named "DDS" 5 (named types sort first), entry 1 RT_RCDATA 77.
  const std::vector<DamageCase> cases{
      {"wrong magic", [](Bytes& b) { b[0] = 'X'; }},
      {"another format version", [](Bytes& b) { Put<std::uint32_t>(b, 8, 2); }},
      {"more entries than fit", [](Bytes& b) { Put<std::uint32_t>(b, 12, 0xFFFFFFFF); }},
      {"one entry more than fit",
       [](Bytes& b) { Put<std::uint32_t>(b, 12, static_cast<std::uint32_t>((b.size() - 16) / 32 + 1)); }},
      {"bytes past the end", [](Bytes& b) { Put<std::uint64_t>(b, Entry(1) + kDataSize, b.size()); }},
      {"offset past the end", [](Bytes& b) { Put<std::uint64_t>(b, Entry(1) + kDataOffset, b.size() + 1); }},
      {"offset + size wraps around",
       [](Bytes& b) {
         Put<std::uint64_t>(b, Entry(1) + kDataOffset, 16);
         Put<std::uint64_t>(b, Entry(1) + kDataSize, ~std::uint64_t{0} - 8);
       }},
      {"type name past the end",
       [](Bytes& b) { Put<std::uint32_t>(b, Entry(0) + kNameSize, static_cast<std::uint32_t>(b.size())); }},
      {"type name offset past the end", [](Bytes& b) { Put<std::uint32_t>(b, Entry(0) + kNameOffset, 0xFFFFFFF0u); }},
      {"type name with a blank", [](Bytes& b) { b[Get32(b, Entry(0) + kNameOffset)] = ' '; }},
      {"both a type number and a name", [](Bytes& b) { Put<std::uint32_t>(b, Entry(0) + kTypeNumber, 10); }},
      {"neither a type number nor a name", [](Bytes& b) { Put<std::uint32_t>(b, Entry(1) + kTypeNumber, 0); }},
      {"type number beyond 16 bits", [](Bytes& b) { Put<std::uint32_t>(b, Entry(1) + kTypeNumber, 0x1000A); }},
      {"id beyond 16 bits", [](Bytes& b) { Put<std::uint32_t>(b, Entry(1) + kId, 0x10000 + 77); }},
      {"two entries for one resource",
       [](Bytes& b) { std::memcpy(b.data() + Entry(1), b.data() + Entry(0), format::kEntrySize); }},
  };
  for (const auto& c : cases) {
    Bytes bytes = TwoEntryPack();
    c.damage(bytes);
    const auto pack = ResourcePack::Parse(bytes);
    EXPECT_FALSE(pack) << c.what;
  }
}

TEST(ResourcePackTest, EveryShorterPrefixIsRefused) {
  const Bytes bytes = TwoEntryPack();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // The last entry's bytes end the pack, so every cut runs into them or earlier.
    const auto pack = ResourcePack::Parse(std::span(bytes).first(size));
    EXPECT_FALSE(pack) << "cut to " << size << " bytes";
  }
  EXPECT_TRUE(ResourcePack::Parse(bytes));
}

TEST(ResourcePackTest, TheReaderDoesNotNeedASortedDirectory) {
  Bytes bytes = TwoEntryPack();
  Bytes first(bytes.begin() + Entry(0), bytes.begin() + Entry(1));
  std::memmove(bytes.data() + Entry(0), bytes.data() + Entry(1), format::kEntrySize);
  std::memcpy(bytes.data() + Entry(1), first.data(), format::kEntrySize);
  const auto pack = ResourcePack::Parse(bytes);
  ASSERT_TRUE(pack) << pack.error();
  EXPECT_TRUE(pack->Find(Dds(), 5));
  EXPECT_TRUE(pack->Find(ResourceType::Number(kRtRcdata), 77));
}

// --- Packs attached to executables -------------------------------------------------

Bytes Attached(const Bytes& program, const Bytes& pack) {
  Bytes file = program;
  file.insert(file.end(), pack.begin(), pack.end());
  const Bytes trailer = AttachmentTrailer(program.size(), pack.size());
  file.insert(file.end(), trailer.begin(), trailer.end());
  return file;
}

TEST(ResourcePackTest, AnAttachedPackIsFoundFromTheTrailer) {
  const Bytes program = Text(
      "\x7f"
      "ELF and the program's own bytes");
  const Bytes pack = TwoEntryPack();
  const Bytes file = Attached(program, pack);

  const auto found = AttachedPack(file);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->data(), file.data() + program.size());
  EXPECT_EQ(found->size(), pack.size());
  EXPECT_EQ(WithoutAttachedPack(file).size(), program.size());
  EXPECT_EQ(WithoutAttachedPack(program).size(), program.size());
  EXPECT_FALSE(AttachedPack(program));
}

TEST(ResourcePackTest, DamagedTrailersAreRefused) {
  const Bytes program = Text("program");
  const Bytes pack = TwoEntryPack();
  const std::size_t trailerAt = program.size() + pack.size();
  const std::vector<DamageCase> cases{
      {"wrong magic", [&](Bytes& f) { f[trailerAt] = 'x'; }},
      {"pack offset past the trailer", [&](Bytes& f) { Put<std::uint64_t>(f, trailerAt + 8, trailerAt + 1); }},
      {"pack size too large", [&](Bytes& f) { Put<std::uint64_t>(f, trailerAt + 16, pack.size() + 1); }},
      {"pack size too small", [&](Bytes& f) { Put<std::uint64_t>(f, trailerAt + 16, pack.size() - 1); }},
      {"size wraps around", [&](Bytes& f) { Put<std::uint64_t>(f, trailerAt + 16, ~std::uint64_t{0}); }},
      {"another format version", [&](Bytes& f) { Put<std::uint32_t>(f, trailerAt + 24, 7); }},
      {"cut short", [&](Bytes& f) { f.erase(f.begin(), f.begin() + 3); }},
  };
  for (const auto& c : cases) {
    Bytes file = Attached(program, pack);
    c.damage(file);
    EXPECT_FALSE(AttachedPack(file)) << c.what;
    EXPECT_EQ(WithoutAttachedPack(file).size(), file.size()) << c.what;
  }
  EXPECT_FALSE(AttachedPack(Bytes(10, 0))) << "shorter than a trailer";
}

}  // namespace
}  // namespace tl::res
