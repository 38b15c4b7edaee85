// The opening of a project archive, the file sink that writes archives, and the
// file mode of ResourceBuffer.

#include <gtest/gtest.h>

#include "archive/iof_reader.h"
#include "archive/item.h"
#include "tests/stream/primitive_cases.h"
#include "tests/stream/stream_support.h"

namespace tl {
namespace {

using test::Bytes;

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The header and first items as a project made by the authoring tool begins.
TEST(StreamProject, HeaderAndFirstItemsLikeAShippedProject) {
  const Bytes bytes = test::WriteArchive([](DS_IOF_W& w) {
    w.WriteString(u"QLX v 4.0.0");
    WriteItemHeader(w, u"DS_SlideShow_Light", 1);
    w.WriteULong(1);  // slide count
    WriteItemHeader(w, u"DS_SlideContainer", 2);
  });
  ASSERT_EQ(bytes.size(), 0x74u);
  EXPECT_EQ(Slice(bytes, 0x00, 6), (Bytes{0xFF, 0xFE, 0xFF, 0x0B, 'Q', 0x00}));
  EXPECT_EQ(Slice(bytes, 0x18, 2), (Bytes{'0', 0x00}));  // last unit of the header
  EXPECT_EQ(Slice(bytes, 0x1A, 6), (Bytes{0xFF, 0xFE, 0xFF, 0x12, 'D', 0x00}));
  EXPECT_EQ(Slice(bytes, 0x42, 8), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Slice(bytes, 0x4A, 6), (Bytes{0xFF, 0xFE, 0xFF, 0x11, 'D', 0x00}));
  EXPECT_EQ(Slice(bytes, 0x70, 4), (Bytes{2, 0, 0, 0}));

  ResourceBuffer buffer(bytes);
  ds_string header;
  ASSERT_TRUE(buffer.ReadString(header));
  EXPECT_EQ(header, u"QLX v 4.0.0");
  EXPECT_EQ(buffer.Offset(), 0x1Au);

  DS_IOF_R<ResourceBuffer> reader(buffer);
  const ItemHeader show = ReadItemHeader(reader);
  std::uint32_t slideCount = 0;
  reader.ReadULong(slideCount);
  const ItemHeader slide = ReadItemHeader(reader);
  EXPECT_EQ(show.className, u"DS_SlideShow_Light");
  EXPECT_EQ(show.version, 1u);
  EXPECT_EQ(slideCount, 1u);
  EXPECT_EQ(slide.className, u"DS_SlideContainer");
  EXPECT_EQ(slide.version, 2u);
  EXPECT_TRUE(buffer.AtEnd());
  EXPECT_FALSE(reader.Fault());
}

TEST(StreamProject, ItemHeaderReadsIntoAnEmptyName) {
  // The second header stores an empty name: it must not inherit the first one's.
  const Bytes bytes = test::WriteArchive([](DS_IOF_W& w) {
    WriteItemHeader(w, u"DS_First", 4);
    WriteItemHeader(w, u"", 5);
  });
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  EXPECT_EQ(ReadItemHeader(reader).className, u"DS_First");
  const ItemHeader second = ReadItemHeader(reader);
  EXPECT_EQ(second.className, u"");
  EXPECT_EQ(second.version, 5u);
}

class StreamFileSink : public ::testing::Test {
 protected:
  test::TemporaryFolder folder_;
  std::filesystem::path target_ = folder_.Path() / "show.dds";
  std::filesystem::path partial_ = folder_.Path() / "show.dds.partial";
};

TEST_F(StreamFileSink, CommitProducesTheFile) {
  {
    FileSink sink(target_);
    DS_IOF_W writer(sink);
    writer.WriteString(u"QLX v 4.0.0");
    writer.WriteULong(7);
    ASSERT_TRUE(sink.Ok());
    EXPECT_FALSE(std::filesystem::exists(target_));  // nothing under the name before Commit
    EXPECT_TRUE(sink.Commit());
  }
  const Bytes expected = test::WriteArchive([](DS_IOF_W& w) {
    w.WriteString(u"QLX v 4.0.0");
    w.WriteULong(7);
  });
  EXPECT_EQ(test::ReadFileBytes(target_), expected);
  EXPECT_FALSE(std::filesystem::exists(partial_));
}

TEST_F(StreamFileSink, UncommittedSinkLeavesTheOldFile) {
  const Bytes old = {'o', 'l', 'd'};
  test::WriteFileBytes(target_, old);
  {
    FileSink sink(target_);
    DS_IOF_W writer(sink);
    writer.WriteString(u"half a project");
    EXPECT_TRUE(std::filesystem::exists(partial_));
  }
  EXPECT_EQ(test::ReadFileBytes(target_), old);
  EXPECT_FALSE(std::filesystem::exists(partial_));
}

TEST_F(StreamFileSink, CommitReplacesTheOldFile) {
  test::WriteFileBytes(target_, {'o', 'l', 'd'});
  FileSink sink(target_);
  DS_IOF_W writer(sink);
  writer.WriteByte(0x42);
  ASSERT_TRUE(sink.Commit());
  EXPECT_EQ(test::ReadFileBytes(target_), Bytes{0x42});
}

TEST_F(StreamFileSink, FolderThatDoesNotExistFailsAndSaysWhy) {
  const auto target = folder_.Path() / "missing" / "show.dds";
  FileSink sink(target);
  DS_IOF_W writer(sink);
  writer.WriteULong(1);
  EXPECT_FALSE(sink.Ok());
  EXPECT_FALSE(sink.Commit());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(sink.Failure(),
            "no file can be made in " + (folder_.Path() / "missing").string() + ": No such file or directory");
}

TEST_F(StreamFileSink, AFolderInTheWayFailsAtCommitAndSaysWhy) {
  std::filesystem::create_directories(target_ / "inside");
  FileSink sink(target_);
  DS_IOF_W writer(sink);
  writer.WriteULong(1);
  EXPECT_TRUE(sink.Failure().empty());
  EXPECT_FALSE(sink.Commit());
  EXPECT_EQ(sink.Failure().rfind("the written file cannot take its place: ", 0), 0u) << sink.Failure();
  EXPECT_TRUE(std::filesystem::is_directory(target_ / "inside"));
  EXPECT_FALSE(std::filesystem::exists(partial_));
}

TEST_F(StreamFileSink, WritingAfterCommitIsReported) {
  FileSink sink(target_);
  DS_IOF_W writer(sink);
  writer.WriteULong(1);
  ASSERT_TRUE(sink.Commit());
  writer.WriteULong(2);
  EXPECT_FALSE(sink.Ok());
  EXPECT_FALSE(sink.Commit());
  EXPECT_EQ(test::ReadFileBytes(target_), (Bytes{1, 0, 0, 0}));
}

class StreamBufferFile : public ::testing::Test {
 protected:
  test::TemporaryFolder folder_;
  std::filesystem::path path_ = folder_.Path() / "values.dds";
};

// Every primitive value read from a file, checked value by value and offset by
// offset against the same bytes read from memory.
TEST_F(StreamBufferFile, ReadsTheSameAsMemory) {
  const std::vector<test::PrimitiveCase> cases = test::RoundTripCases();
  const Bytes bytes = test::WriteArchive([&](DS_IOF_W& w) {
    for (const auto& c : cases) c.write(w);
  });
  test::WriteFileBytes(path_, bytes);

  ResourceBuffer memory(bytes);
  ResourceBuffer file;
  ASSERT_TRUE(file.OpenFile(path_));
  EXPECT_EQ(file.Size(), bytes.size());
  DS_IOF_R<ResourceBuffer> fromMemory(memory, NonFiniteFloats::Exact);
  DS_IOF_R<ResourceBuffer> fromFile(file, NonFiniteFloats::Exact);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.readDelivers(fromMemory));
    EXPECT_TRUE(c.readDelivers(fromFile));
    EXPECT_EQ(file.Offset(), memory.Offset());
  }
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(fromFile.Fault());
}

TEST_F(StreamBufferFile, SkipMovesTheFileToo) {
  test::WriteFileBytes(path_, {1, 2, 3, 4, 5, 6});
  ResourceBuffer file;
  ASSERT_TRUE(file.OpenFile(path_));
  std::uint8_t byte = 0;
  EXPECT_TRUE(file.Skip(4));
  EXPECT_TRUE(file.Read(&byte, 1));
  EXPECT_EQ(byte, 5);
  EXPECT_FALSE(file.Skip(2));
  EXPECT_EQ(file.OverrunOffset(), 5u);
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(StreamBufferFile, MissingFileDeliversNothing) {
  ResourceBuffer file;
  EXPECT_FALSE(file.OpenFile(path_));
  std::uint32_t value = 9;
  EXPECT_FALSE(file.ReadULong(value));
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(file.Size(), 0u);
}

TEST_F(StreamBufferFile, SwitchingToMemoryForgetsTheFile) {
  test::WriteFileBytes(path_, {1, 0, 0, 0});
  ResourceBuffer buffer;
  ASSERT_TRUE(buffer.OpenFile(path_));
  std::uint32_t value = 0;
  EXPECT_FALSE(buffer.Read(&value, 8));
  const Bytes memory = {7, 0, 0, 0};
  buffer.SetMemory(memory);
  EXPECT_FALSE(buffer.OverrunOffset());
  EXPECT_TRUE(buffer.ReadULong(value));
  EXPECT_EQ(value, 7u);
}

}  // namespace
}  // namespace tl
