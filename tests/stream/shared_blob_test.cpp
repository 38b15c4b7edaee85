// Blobs read from memory whose owner is known are pieces of it, kept alive by
// the records that hold them; read from memory without one, they are copies.
// A cut blob delivers nothing either way.

#include <gtest/gtest.h>

#include <memory>

#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "tests/stream/stream_support.h"

namespace tl {
namespace {

using test::Bytes;

Bytes TwoRecords() {
  return test::WriteArchive([](DS_IOF_W& w) {
    EmbeddedFile first;
    first.name = u"first.jpg";
    first.bytes = {1, 2, 3, 4};
    EmbeddedFile second;
    second.name = u"second.jpg";
    second.bytes = {5, 6};
    w.WriteFileRecord(first);
    w.WriteFileRecord(second);
  });
}

bool Inside(const SharedBytes& piece, const Bytes& whole) {
  return piece.data() >= whole.data() && piece.data() + piece.size() <= whole.data() + whole.size();
}

TEST(SharedBlobs, WithAnOwnerRecordsArePiecesOfTheArchiveThatKeepItAlive) {
  auto archive = std::make_shared<const Bytes>(TwoRecords());
  std::weak_ptr<const Bytes> watched = archive;
  EmbeddedFile first;
  EmbeddedFile second;
  {
    ResourceBuffer buffer(*archive, archive);
    ASSERT_TRUE(buffer.ReadFileRecord(first));
    ASSERT_TRUE(buffer.ReadFileRecord(second));
    EXPECT_TRUE(Inside(first.bytes, *archive));
    EXPECT_TRUE(Inside(second.bytes, *archive));
  }
  archive.reset();
  EXPECT_FALSE(watched.expired()) << "the records hold the archive";
  EXPECT_EQ(first.bytes, (SharedBytes{1, 2, 3, 4}));
  EXPECT_EQ(second.bytes, (SharedBytes{5, 6}));
  EXPECT_EQ(first.name, u"first.jpg");
  first = {};
  second = {};
  EXPECT_TRUE(watched.expired()) << "and let it go with the last of them";
}

TEST(SharedBlobs, WithoutAnOwnerRecordsAreCopies) {
  const Bytes archive = TwoRecords();
  ResourceBuffer buffer(archive);
  EmbeddedFile first;
  ASSERT_TRUE(buffer.ReadFileRecord(first));
  EXPECT_FALSE(Inside(first.bytes, archive));
  EXPECT_EQ(first.bytes, (SharedBytes{1, 2, 3, 4}));
}

TEST(SharedBlobs, ACutBlobDeliversNothingWithOrWithoutAnOwner) {
  const Bytes whole = TwoRecords();
  for (const bool owned : {true, false}) {
    // Cut inside the first record's bytes.
    auto archive = std::make_shared<const Bytes>(whole.begin(), whole.begin() + 14);
    ResourceBuffer buffer(*archive, owned ? archive : nullptr);
    EmbeddedFile record;
    record.bytes = {9};
    EXPECT_FALSE(buffer.ReadFileRecord(record)) << owned;
    EXPECT_EQ(record.bytes, (SharedBytes{9})) << owned << ": the record keeps what it held";
    EXPECT_TRUE(buffer.OverrunOffset()) << owned;
  }
}

}  // namespace
}  // namespace tl
