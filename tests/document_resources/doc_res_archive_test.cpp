// The store's archive form: every version read and written back, and damaged
// stores that must read without crashing or reserving what is not there.

#include <gtest/gtest.h>

#include "archive/iof_writer.h"
#include "tests/document_resources/doc_res_fixtures.h"

namespace tl::test {
namespace {

// Key of the single GUID picture in FullSpec; only version 3 stores it, so lookups under earlier
// versions find nothing.
const Guid kMaskGuid = *GuidFromString(u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");

// Fills every table: pictures from version 1 onward with their durations, other files from version
// 2 and the GUID picture from version 3, so one spec exercises each version's layout.
StoreSpec FullSpec() {
  StoreSpec spec;
  // In key order, so that the written form comes back byte for byte.
  spec.pictures = {
      {{u"C:\\pics\\dusk.png", 1190000000}, {DiskRecord("C:\\pics\\dusk.png", Png(16, 9))}},
      {{u"C:\\pics\\flame.gif", 1190000001},
       {DiskRecord("f0", Png(4, 4)), DiskRecord("f1", Png(4, 4)), DiskRecord("f2", Png(4, 4))}},
  };
  spec.durations = {{{u"C:\\pics\\flame.gif", 1190000001}, {0.18f, 0.1f, 2.0f}}};
  spec.others = {{{u"shelfpack.dll", 68}, {ModuleRecord("shelfpack.dll", 68, {1, 2, 3})}},
                 {{u"shelfpack.dll", 77}, {ModuleRecord("shelfpack.dll", 77, OurEffect("waves"))}}};
  spec.guids = {{kMaskGuid, "mask.png", true, Png(2, 2)}};
  return spec;
}

TEST(DocResArchiveTest, EveryVersionReadsItsTablesAndWritesThemBack) {
  for (const std::uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    StoreUnderTest fixture;
    const Bytes bytes = StoreBytes(FullSpec(), version);
    const auto store = fixture.Read(bytes);

    EXPECT_TRUE(store->TextureSets().empty()) << "pictures are decoded at their first request";
    const TextureSet& dusk = store->GetTextureSet({u"C:\\pics\\dusk.png", 1190000000});
    ASSERT_EQ(dusk.textures.size(), 1u);
    EXPECT_EQ(dusk.width, 16);
    EXPECT_EQ(dusk.height, 9);
    EXPECT_FLOAT_EQ(dusk.aspect, 9.0f / 16.0f);
    const TextureSet& flame = store->GetTextureSet({u"C:\\pics\\flame.gif", 1190000001});
    EXPECT_EQ(flame.textures.size(), 3u);
    EXPECT_EQ(flame.durations, (std::vector<float>{0.18f, 0.1f, 2.0f}));
    // From version 2 the two other-file links join the two picture links: 2 + 2 = 4 entries.
    EXPECT_EQ(store->EmbeddedFiles().size(), version >= 2 ? 4u : 2u) << "pictures and other files";
    EXPECT_EQ(store->GuidTextureCount(), version >= 3 ? 1u : 0u);
    EXPECT_EQ(store->GetGuidTexture(kMaskGuid).width, version >= 3 ? 2 : 0);

    MemorySink sink;
    DS_IOF_W writer(sink);
    // Writing at the version that was read must reproduce the bytes exactly, which holds only
    // because FullSpec lists each table in key order.
    store->WriteVersion(writer, version);
    EXPECT_EQ(sink.Bytes(), bytes) << "the written form is the read form";
  }
}

// Resolving a module link with nothing stored, asking for its file records, and asking for a disk
// path that was never embedded must leave no trace in what Write puts out; the test expects that
// output to match the version 3 bytes StoreBytes makes by default.
TEST(DocResArchiveTest, WriteLeavesOutWhatResolvingAdded) {
  StoreUnderTest fixture;
  const Bytes bytes = StoreBytes(FullSpec());
  const auto store = fixture.Read(bytes);
  (void)store->GetTextureSet({u"other.dll", 3});
  (void)store->GetFileRecords({u"other.dll", 4});
  (void)store->GetTextureSet({u"D:\\not embedded.png", 5});
  MemorySink sink;
  DS_IOF_W writer(sink);
  store->Write(writer);
  EXPECT_EQ(sink.Bytes(), bytes);
}

// A link present in both the picture table and the other-file table keeps only its picture record:
// the 3 × 3 PNG, not the bytes {9, 9}.
TEST(DocResArchiveTest, OtherFilesNeverReplaceAPictureOfTheSameLink) {
  StoreSpec spec;
  spec.pictures = {{{u"shelfpack.dll", 5}, {ModuleRecord("shelfpack.dll", 5, Png(3, 3))}}};
  spec.others = {{{u"shelfpack.dll", 5}, {ModuleRecord("shelfpack.dll", 5, {9, 9})}}};
  StoreUnderTest fixture;
  const auto store = fixture.Read(StoreBytes(spec));
  const auto& records = store->EmbeddedFiles().at({u"shelfpack.dll", 5});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bytes, Png(3, 3));
}

TEST(DocResArchiveTest, HostileCountsReadNothingThatIsNotThere) {
  // Each table claims four billion entries (or records, or durations) and the
  // data ends: nothing may be reserved for the claim, and what was whole stays.
  const auto claim = [](std::initializer_list<std::uint32_t> values, const Bytes& before = {}) {
    MemorySink sink;
    DS_IOF_W out(sink);
    WriteItemHeader(out, u"DS_DocResManager", 3);
    std::vector<std::uint8_t> bytes = sink.Take();
    bytes.insert(bytes.end(), before.begin(), before.end());
    // Each value goes out lowest byte first: 0xFFFFFFFF becomes four 0xFF bytes and 1 becomes 01
    // 00 00 00.
    for (const std::uint32_t v : values) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return bytes;
  };
  const Bytes link = [] {
    MemorySink sink;
    DS_IOF_W out(sink);
    out.WriteString(u"a.png");
    out.WriteInt64(1);
    return sink.Take();
  }();
  // Zeros fill the earlier tables, so the huge count lands in turn on the picture, duration,
  // other-file and GUID tables; claim({1}) instead promises one picture link and then ends.
  for (const Bytes& bytes : {claim({0xFFFFFFFF}), claim({1}, {}), claim({0, 0xFFFFFFFF}), claim({0, 0, 0xFFFFFFFF}),
                             claim({0, 0, 0, 0xFFFFFFFF})}) {
    StoreUnderTest fixture;
    const auto store = fixture.Read(bytes);
    EXPECT_TRUE(store->TextureSets().empty());
    EXPECT_TRUE(store->EmbeddedFiles().empty());
  }
  // One link with four billion records, none there.
  Bytes many = claim({1});
  many.insert(many.end(), link.begin(), link.end());
  // After the whole link, four 0xFF bytes give its record count as 0xFFFFFFFF, with no record
  // following.
  for (int i = 0; i < 4; ++i) many.push_back(0xFF);
  StoreUnderTest fixture;
  const auto store = fixture.Read(many);
  EXPECT_TRUE(store->TextureSets().empty());
}

TEST(DocResArchiveTest, EveryCutOfAStoreReadsWithoutHarm) {
  const Bytes bytes = StoreBytes(FullSpec());
  // Stepping by 7 from zero cuts the store at every seventh length, the empty input included, and
  // each read must still return a store whose tables agree.
  for (std::size_t size = 0; size <= bytes.size(); size += 7) {
    StoreUnderTest fixture;
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    const auto store = fixture.Read(cut);
    for (const auto& [link, records] : store->EmbeddedFiles()) {
      const TextureSet& set = store->GetTextureSet(link);
      // However short the input, a link's durations are either absent or exactly one per texture.
      EXPECT_TRUE(set.durations.empty() || set.durations.size() == set.textures.size()) << "cut at " << size;
    }
  }
}

}  // namespace
}  // namespace tl::test
