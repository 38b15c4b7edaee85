// File links: keys and their order, links made from embedded records, the stored
// form, and what a link tells its controls.

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "archive/embedded_file.h"
#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "document/file_link.h"

namespace tl {
namespace {

// Counts the notifications of one link.
struct ChangeCounter final : MediaControlT<MediaParam> {
  // Each notification the link sends to an attached control lands here, so a count of 0 means the
  // link told its controls nothing.
  void Update() override { ++calls; }
  int calls = 0;
};

// One ordering case: the result that a <=> b must give; the reverse direction is derived from it
// in the loop.
struct OrderCase {
  FileLinkKey a;
  FileLinkKey b;
  std::strong_ordering expected;
};

TEST(FileLink, OrderedByPathCodeUnitsThenBySignedStamp) {
  const OrderCase cases[] = {
      {{u"shelfpack.dll", 77}, {u"shelfpack.dll", 77}, std::strong_ordering::equal},
      {{u"Shelfpack.dll", 77}, {u"shelfpack.dll", 77}, std::strong_ordering::less},  // 'S' < 's'
      {{u"a.png", 900}, {u"b.png", -5}, std::strong_ordering::less},                 // path first
      {{u"a.png", -1}, {u"a.png", 0}, std::strong_ordering::less},                   // signed stamp
      {{u"a.png", INT64_MIN}, {u"a.png", INT64_MAX}, std::strong_ordering::less},
      {{u"", 2}, {u"a", 1}, std::strong_ordering::less},
      {{u"ab", 0}, {u"a", 0}, std::strong_ordering::greater},
      {{u"\uFFFF", 0}, {u"z", 0}, std::strong_ordering::greater},  // units compare unsigned
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.expected) << ToUtf8(c.a.path) << " " << c.a.stamp;
    // Swapping the operands must invert the result: 0 <=> less is greater, so each table entry
    // checks both directions.
    EXPECT_EQ(c.b <=> c.a, 0 <=> (c.a <=> c.b)) << ToUtf8(c.a.path) << " " << c.a.stamp;
    // The parameter compares exactly as its key does.
    EXPECT_EQ(DS_ImageFileLink(c.a) <=> DS_MeshFile(c.b), c.expected);
    // Equality must agree with the three-way result, holding only where the expected ordering is
    // equal.
    EXPECT_EQ(DS_ImageFileLink(c.a) == DS_MeshFile(c.b), c.expected == 0);
  }
}

TEST(FileLink, LinksDifferingOnlyInCaseAreDifferentKeys) {
  // The two paths differ only in letter case, so the first and third assignments hit one entry and
  // the second adds another, giving 2 entries.
  std::map<FileLinkKey, int> store;
  store[{u"C:\\Pics\\Sky.jpg", 10}] = 1;
  store[{u"c:\\pics\\sky.jpg", 10}] = 2;
  store[{u"C:\\Pics\\Sky.jpg", 10}] = 3;
  EXPECT_EQ(store.size(), 2u);
}

struct ExtensionCase {
  const char16_t* path;
  const char16_t* expected;
};

TEST(FileLink, ExtensionFromTheLastDotLowerCased) {
  const ExtensionCase cases[] = {
      {u"shelfpack.dll", u".dll"},
      {u"C:\\Tools\\SHELFPACK.DLL", u".dll"},
      {u"backup.tar.GZ", u".gz"},
      {u"noextension", u""},
      {u"", u""},
      {u"trailing.", u"."},
      {u"pic.J\u00C4G", u".j\u00C4g"},  // only ASCII letters change case
  };
  // The extension runs from the last dot, so "backup.tar.GZ" gives ".gz", not ".tar.gz"; a path
  // without a dot gives an empty string.
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(LinkExtension(c.path), c.expected) << ToUtf8(c.path);
  }
  EXPECT_EQ(DS_MeshFile({u"Leaf.X", 3}).Extension(), u".x");
}

TEST(FileLink, ModuleRecordIsLinkedByModuleAndId) {
  // The legacy counter is process-wide, so it is reset first to make the expected stamps
  // independent of tests that ran earlier.
  ResetLegacyLinkCounter();
  EmbeddedFile record;
  record.resourceId = 68;
  record.moduleName = u"shelfpack.dll";
  record.name = u"ignored";
  EXPECT_EQ(LinkFromRecord(record), (FileLinkKey{u"shelfpack.dll", 68}));
  // Module records do not use up counter values.
  EmbeddedFile legacy;
  legacy.name = u"sky.jpg";
  // The first legacy record after the module record still gets stamp 0, which shows the module
  // record consumed no counter value.
  EXPECT_EQ(LinkFromRecord(legacy).stamp, 0);
}

TEST(FileLink, LegacyRecordsAreNumberedByTheProcessWideCounter) {
  ResetLegacyLinkCounter();
  EmbeddedFile legacy;
  legacy.name = u"C:\\pics\\sky.jpg";
  legacy.moduleName = u"shelfpack.dll";  // not used when the id is 0
  // The same record gives stamps 0 and then 1: every legacy link takes the next counter value,
  // even for an unchanged name.
  EXPECT_EQ(LinkFromRecord(legacy), (FileLinkKey{u"C:\\pics\\sky.jpg", 0}));
  EXPECT_EQ(LinkFromRecord(legacy), (FileLinkKey{u"C:\\pics\\sky.jpg", 1}));
  legacy.name = u"other.png";
  EXPECT_EQ(LinkFromRecord(legacy), (FileLinkKey{u"other.png", 2}));

  // After a reset, numbering starts again at 0.
  ResetLegacyLinkCounter();
  EXPECT_EQ(LinkFromRecord(legacy).stamp, 0);
}

// Serialises one link into memory and returns its stored bytes, so the stored forms of different
// kinds can be compared byte for byte.
std::vector<std::uint8_t> Written(const DS_FileLink3& link) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  link.Write(writer);
  return sink.Take();
}

template <class Link>
void ReadInto(const std::vector<std::uint8_t>& bytes, Link& link) {
  ResourceBuffer buffer(bytes);
  DS_IOF_R<ResourceBuffer> reader(buffer);
  // ReadRaw sets the value from the stream; RawReadTellsNoControl shows that it sends no
  // notification.
  link.ReadRaw(reader);
}

TEST(FileLink, EveryKindRoundTripsAsStringThenInt64) {
  const FileLinkKey keys[] = {
      {u"shelfpack.dll", 77},
      {u"", 2},
      {u"C:\\Bilder\\Gl\u00e4ser.png", -1234567890123},
      {u"x", INT64_MAX},
  };
  for (const FileLinkKey& key : keys) {
    // For "shelfpack.dll" (13 code units) the stored form is 4 + 26 + 8 = 38 bytes.
    const auto bytes = Written(DS_ImageFileLink(key));
    // 3 marker bytes and a 1-byte length, the code units, then 8 bytes of stamp.
    ASSERT_EQ(bytes.size(), 4 + 2 * key.path.size() + 8);
    // All three kinds write identical bytes, so one stored form can be read back into any of them.
    EXPECT_EQ(Written(DS_MeshFile(key)), bytes);
    EXPECT_EQ(Written(DS_HLSLEffectFile(key)), bytes);

    DS_ImageFileLink image;
    DS_MeshFile mesh;
    DS_HLSLEffectFile effect;
    ReadInto(bytes, image);
    ReadInto(bytes, mesh);
    ReadInto(bytes, effect);
    EXPECT_EQ(image.Value(), key);
    EXPECT_EQ(mesh.Value(), key);
    EXPECT_EQ(effect.Value(), key);
  }
}

TEST(FileLink, TruncatedStreamLeavesTheLinkUnchanged) {
  const auto bytes = Written(DS_MeshFile({u"tree.x", 42}));
  const FileLinkKey old{u"old.x", 7};

  DS_MeshFile nothingRead(old);
  // Five bytes hold the 4-byte header and only half of the first code unit, so no path is taken
  // and the old key stays.
  ReadInto(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5), nothingRead);
  EXPECT_EQ(nothingRead.Value(), old);

  // Cut inside the stamp: the complete path is taken, the stamp keeps its value.
  DS_MeshFile pathOnly(old);
  ReadInto(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), pathOnly);
  EXPECT_EQ(pathOnly.Value(), (FileLinkKey{u"tree.x", 7}));
}

TEST(FileLink, RawReadTellsNoControl) {
  DS_ImageFileLink link({u"a.png", 1});
  ChangeCounter counter;
  counter.AttachTo(link);
  // The raw read replaces the key without any Update call, unlike SetValue.
  ReadInto(Written(DS_ImageFileLink({u"b.png", 2})), link);
  EXPECT_EQ(link.Value(), (FileLinkKey{u"b.png", 2}));
  EXPECT_EQ(counter.calls, 0);
}

TEST(FileLink, CopiedPictureLinkTakesTheLinkButNotTheControls) {
  auto source = std::make_unique<DS_ImageFileLink>(FileLinkKey{u"shelfpack.dll", 62});
  ChangeCounter sourceCounter;
  sourceCounter.AttachTo(*source);
  // The copy takes the key but starts with no controls of its own.
  DS_ImageFileLink copy(*source);
  EXPECT_TRUE(copy.Controls().empty());
  // Once the source is destroyed, its counter is no longer attached, so Param() is null and the
  // copy's SetValue reaches no one.
  source.reset();

  EXPECT_EQ(copy.Value(), (FileLinkKey{u"shelfpack.dll", 62}));
  copy.SetValue({u"", 2});
  EXPECT_EQ(copy.Value(), (FileLinkKey{u"", 2}));
  EXPECT_EQ(sourceCounter.Param(), nullptr);
  EXPECT_EQ(sourceCounter.calls, 0);
}

TEST(FileLink, SetValueNotifiesOnlyOnChange) {
  DS_HLSLEffectFile link({u"shelfpack.dll", 77});
  ChangeCounter counter;
  counter.AttachTo(link);
  // Setting the stored key again sends nothing. A new stamp is a change, and so is a path
  // differing only in case, because keys compare case-sensitively: 2 calls.
  link.SetValue({u"shelfpack.dll", 77});
  EXPECT_EQ(counter.calls, 0);
  link.SetValue({u"shelfpack.dll", 78});
  link.SetValue({u"Shelfpack.dll", 78});
  EXPECT_EQ(counter.calls, 2);
}

}  // namespace
}  // namespace tl
