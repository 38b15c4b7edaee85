// The store's tables as values: read in stored order with every entry (a link
// stored twice too), written back byte for byte; the store itself keeps the
// last entry of a link.

#include <gtest/gtest.h>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "document/doc_res_device.h"
#include "document/doc_res_manager.h"
#include "tests/pack/pack_fixtures.h"

namespace tl::test {
namespace {

// The name is converted from UTF-8 with FromUtf8 and the bytes are moved in.
EmbeddedFile Record(const char* name, Bytes bytes) {
  EmbeddedFile record;
  record.name = FromUtf8(name);
  record.bytes = std::move(bytes);
  return record;
}

// Tables out of key order: ("b.png", 2) holds a 2 × 2 picture first and then a 3 × 3 one named
// b2.png; one duration entry has a value and one has none; the second GUID entry uses a default
// Guid and a flag byte of 7.
StoredTables UnorderedTables() {
  StoredTables tables;
  // Not in key order, and "b.png" twice.
  tables.pictures = {{{u"b.png", 2}, {Record("b.png", TinyPng(2, 2))}},
                     {{u"a.png", 1}, {Record("a.png", TinyPng(1, 1))}},
                     {{u"b.png", 2}, {Record("b2.png", TinyPng(3, 3))}}};
  tables.durations = {{{u"z.gif", 9}, {0.5f}}, {{u"a.gif", 1}, {}}};
  tables.otherFiles = {{{u"shelfpack.dll", 77}, {}}};
  tables.guidPictures = {{*GuidFromString(u"{00000000-0000-0000-0000-000000000002}"), u"two", Flag(true), {}},
                         {Guid{}, u"null", Flag::FromByte(7), {{1}, u"n.bin"}}};
  return tables;
}

// Writes only the tables, without an item header, in the form of the given version.
Bytes Written(const StoredTables& tables, std::uint32_t version) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  DS_DocResManager::WriteTables(writer, tables, version);
  return sink.Take();
}

TEST(StoredTablesTest, ReadKeepsStoredOrderAndWriteGivesTheBytesBack) {
  for (const std::uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    const Bytes bytes = Written(UnorderedTables(), version);
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> reader(buffer);
    const StoredTables read = DS_DocResManager::ReadTables(reader, version);
    EXPECT_FALSE(reader.Fault());
    // The reader used up exactly the bytes that were written, no more and no fewer.
    EXPECT_TRUE(buffer.AtEnd());
    ASSERT_EQ(read.pictures.size(), 3u);
    EXPECT_EQ(read.pictures[0].link, (FileLinkKey{u"b.png", 2}));
    EXPECT_EQ(read.pictures[2].records[0].name, u"b2.png");
    // The expectations show otherFiles stored only from version 2 on and guidPictures only from
    // version 3.
    EXPECT_EQ(read.otherFiles.size(), version >= 2 ? 1u : 0u);
    EXPECT_EQ(read.guidPictures.size(), version >= 3 ? 2u : 0u);
    if (version >= 3) {
      // The flag byte 7 comes back as 7, not as a plain true.
      EXPECT_EQ(read.guidPictures[1].flag.Byte(), 7);
    }
    // Writing what was read gives the same bytes, so order and the duplicate link both survive the
    // read.
    EXPECT_EQ(Written(read, version), bytes);
  }
}

TEST(StoredTablesTest, TheStoreKeepsTheLastEntryOfALinkAndWritesItsOwnTables) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  // Read expects an item header before the tables, so the class name and version 3 are written
  // first.
  WriteItemHeader(writer, DS_DocResManager::kClassName, 3);
  DS_DocResManager::WriteTables(writer, UnorderedTables(), 3);
  ResourceBuffer buffer(sink.Bytes());
  DS_IOF_R<ResourceBuffer> reader(buffer);
  DecodeOnlyDocResDevice device;
  const auto store = DS_DocResManager::Read(reader, device, ModuleSource{}, [](const std::string&) {});
  // A width of 3 is b2.png's 3 × 3 picture, the second entry for ("b.png", 2).
  EXPECT_EQ(store->GetTextureSet({u"b.png", 2}).width, 3) << "the later entry";

  const StoredTables tables = store->Tables();
  // The duplicate link collapses to one entry, leaving two.
  ASSERT_EQ(tables.pictures.size(), 2u);
  EXPECT_EQ(tables.pictures[0].link, (FileLinkKey{u"a.png", 1})) << "key order";
  EXPECT_EQ(tables.pictures[1].records[0].name, u"b2.png");
  EXPECT_EQ(tables.durations.size(), 2u);
  EXPECT_EQ(tables.guidPictures.size(), 2u);
}

}  // namespace
}  // namespace tl::test
