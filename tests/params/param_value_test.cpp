// Typed parameter values: the change rule, the stored forms and copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/ds_string.h"
#include "archive/primitives.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/media_quad.h"
#include "params/media_rectangle.h"
#include "platform/math/types.h"
#include "tests/params/param_test_support.h"

namespace tl {
namespace {

using test::CountingControl;
using test::ReadArchive;
using test::WriteArchive;

TEST(ParamsValue, SetValueNotifiesOnlyWhenTheValueChanges) {
  MediaParamT<std::int32_t> param;
  CountingControl control(param);

  // 5 differs from the starting value and is stored with one notification; the second SetValue(5)
  // changes nothing.
  param.SetValue(5);
  param.SetValue(5);
  EXPECT_EQ(param.Value(), 5);
  EXPECT_EQ(control.Calls(), 1u);

  param.SetValue(0);
  EXPECT_EQ(control.Calls(), 2u);

  param.StoreRaw(11);  // a raw store tells nobody
  EXPECT_EQ(param.Value(), 11);
  EXPECT_EQ(control.Calls(), 2u);
}

TEST(ParamsValue, VectorChangesWhenAnyComponentDiffers) {
  MediaParamT<Vector3> param;
  CountingControl control(param);

  param.SetValue({0, 0, 0});
  // No call, so the test expects a new vector parameter to start at (0, 0, 0).
  EXPECT_EQ(control.Calls(), 0u);
  param.SetValue({0, 0, 1});
  param.SetValue({0, 2, 1});
  param.SetValue({3, 2, 1});
  param.SetValue({3, 2, 1});
  // Three calls: each of the three differing values counts once, and the repeated {3, 2, 1} does
  // not count.
  EXPECT_EQ(control.Calls(), 3u);
}

// Writes one value in the parameter's form, reads it back into a fresh parameter
// of the same kind, and checks the value and the stored size.
template <class Param>
void ExpectRoundTrip(const typename Param::ValueType& value, std::size_t storedBytes) {
  // Writes with Write, then reads the same bytes twice, once with ReadRaw and once with
  // ReadAndSet, so both read paths must restore the value.
  Param source;
  source.SetValue(value);
  const auto bytes = WriteArchive([&](DS_IOF_Virtual& out) { source.Write(out); });
  EXPECT_EQ(bytes.size(), storedBytes);

  Param raw;
  Param set;
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { raw.ReadRaw(in); });
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { set.ReadAndSet(in); });
  EXPECT_EQ(raw.Value(), value);
  EXPECT_EQ(set.Value(), value);
}

TEST(ParamsValue, EveryValueKindRoundTripsThroughTheArchive) {
  // Archive strings: 3 marker bytes, a 1-byte length, then UTF-16 code units.
  const ds_string text = u"Gl\u00e4ser";
  ExpectRoundTrip<MediaParamTB<std::int32_t>>(-123456, 4);
  // INT32_MIN and the all-ones unsigned value test the ends of the 4-byte range.
  ExpectRoundTrip<MediaParamT<std::int32_t>>(INT32_MIN, 4);
  ExpectRoundTrip<MediaParamT<std::uint32_t>>(0xFFFFFFFFu, 4);
  ExpectRoundTrip<MediaParamTULong>(0x80000001u, 4);
  ExpectRoundTrip<MediaColor>(0x00FF8040u, 4);
  // Three floats take 12 bytes, and a Point of two ints takes 8.
  ExpectRoundTrip<MediaParamT<Vector3>>({1.5f, -2.25f, 1e30f}, 12);
  ExpectRoundTrip<MediaParamTB<Point>>({-7, 2147483647}, 8);
  // "Gläser" is six UTF-16 code units, so it takes 4 + 2 × 6 = 16 bytes.
  ExpectRoundTrip<MediaParamTB<ds_string>>(text, 4 + 2 * text.size());
}

// Records which stream operations a parameter uses.
class OperationLog final : public DS_IOF_Virtual {
 public:
  void WriteUInt(const std::uint32_t&) override { log.push_back("WriteUInt"); }
  void WriteULong(const std::uint32_t&) override { log.push_back("WriteULong"); }
  void ReadUInt(std::uint32_t&) override { log.push_back("ReadUInt"); }
  void ReadULong(std::uint32_t&) override { log.push_back("ReadULong"); }
  void ReadFileRecord(EmbeddedFile&) override {}
  void ReadBlob(EmbeddedBlob&) override {}
  void ReadString(ds_string&) override {}
  void ReadInt64(std::int64_t&) override {}
  void ReadFloat(float&) override {}
  void ReadPoint(Point&) override {}
  void ReadByte(std::uint8_t&) override {}
  void ReadBool(Flag&) override {}
  void ReadInt(std::int32_t&) override {}

  std::vector<std::string> log;
};

TEST(ParamsValue, UnsignedLongKindsUseTheULongOperations) {
  OperationLog stream;
  MediaParamT<std::uint32_t> plain;
  MediaParamTULong wide;
  MediaColor color;
  plain.ReadRaw(stream);
  plain.Write(stream);
  wide.ReadAndSet(stream);
  wide.Write(stream);
  color.ReadRaw(stream);
  color.Write(stream);
  // The plain uint32_t parameter uses the UInt operations, while MediaParamTULong and MediaColor
  // use the ULong ones for both reading and writing.
  EXPECT_EQ(stream.log,
            (std::vector<std::string>{"ReadUInt", "WriteUInt", "ReadULong", "WriteULong", "ReadULong", "WriteULong"}));
}

TEST(ParamsValue, RawReadTellsNoControlAndReadAndSetTellsThemOnce) {
  // Three ints: 40 for the raw read, 40 again to repeat the value, and 41 to change it.
  const auto bytes = WriteArchive([](DS_IOF_Virtual& out) {
    out.WriteInt(40);
    out.WriteInt(40);
    out.WriteInt(41);
  });
  MediaParamT<std::int32_t> param;
  CountingControl control(param);
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) {
    param.ReadRaw(in);
    EXPECT_EQ(param.Value(), 40);
    EXPECT_EQ(control.Calls(), 0u);
    param.ReadAndSet(in);  // the same value: nothing to tell
    EXPECT_EQ(control.Calls(), 0u);
    param.ReadAndSet(in);
    EXPECT_EQ(param.Value(), 41);
    EXPECT_EQ(control.Calls(), 1u);
  });
}

TEST(ParamsValue, TruncatedStreamLeavesValuesUnchangedAndTellsNobody) {
  const std::vector<std::uint8_t> cut = {0x01, 0x02};  // less than any value
  MediaParamT<std::int32_t> number;
  MediaParamTB<ds_string> text;
  number.SetValue(42);
  text.SetValue(u"kept");
  CountingControl numberControl(number);
  CountingControl textControl(text);

  // Two bytes are too few for a 4-byte int or a string header, so every read fails and leaves both
  // values and both counts unchanged.
  ReadArchive(cut, [&](DS_IOF_Virtual& in) {
    number.ReadRaw(in);
    number.ReadAndSet(in);
    text.ReadAndSet(in);
  });
  EXPECT_EQ(number.Value(), 42);
  EXPECT_EQ(text.Value(), u"kept");
  EXPECT_EQ(numberControl.Calls(), 0u);
  EXPECT_EQ(textControl.Calls(), 0u);
}

TEST(ParamsRectangle, ReadsSixIntsInFieldOrder) {
  const auto bytes = WriteArchive([](DS_IOF_Virtual& out) {
    // The order is left, right, top, bottom, extraX, extraY, as the checks below read them back.
    for (std::int32_t v : {0, 1600, 0, 900, 0, 0}) out.WriteInt(v);
  });
  MediaRectangle rect;
  rect.left.SetValue(5);  // a raw read overwrites defaults, even with 0
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { rect.ReadRaw(in); });
  EXPECT_EQ(rect.left.Value(), 0);
  EXPECT_EQ(rect.right.Value(), 1600);
  EXPECT_EQ(rect.top.Value(), 0);
  EXPECT_EQ(rect.bottom.Value(), 900);
  EXPECT_EQ(rect.extraX.Value(), 0);
  EXPECT_EQ(rect.extraY.Value(), 0);
}

TEST(ParamsRectangle, WriteMirrorsBothReadForms) {
  MediaRectangle source;
  source.left.SetValue(-10);
  source.right.SetValue(20);
  source.top.SetValue(-30);
  source.bottom.SetValue(40);
  source.extraX.SetValue(-50);
  source.extraY.SetValue(60);
  const auto bytes = WriteArchive([&](DS_IOF_Virtual& out) { source.Write(out); });
  // Six 4-byte ints make 24 bytes.
  ASSERT_EQ(bytes.size(), 24u);

  MediaRectangle target;
  CountingControl bottomControl(target.bottom);
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { target.ReadAndSet(in); });
  const std::vector<std::int32_t> read = {target.left.Value(),   target.right.Value(),  target.top.Value(),
                                          target.bottom.Value(), target.extraX.Value(), target.extraY.Value()};
  EXPECT_EQ(read, (std::vector<std::int32_t>{-10, 20, -30, 40, -50, 60}));
  // Only bottom is watched; ReadAndSet moved it to 40, a change, so it heard exactly once.
  EXPECT_EQ(bottomControl.Calls(), 1u);
}

TEST(ParamsQuad, ReadsTwelveFloatsCornerByCorner) {
  const auto bytes = WriteArchive([](DS_IOF_Virtual& out) {
    // Values from 0.5 to 6.0, three per corner, in corner order.
    for (int i = 1; i <= 12; ++i) out.WriteFloat(static_cast<float>(i) * 0.5f);
  });
  MediaQuad quad;
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { quad.ReadRaw(in); });
  EXPECT_EQ(quad.corners[0].Value(), (Vector3{0.5f, 1.0f, 1.5f}));
  EXPECT_EQ(quad.corners[1].Value(), (Vector3{2.0f, 2.5f, 3.0f}));
  EXPECT_EQ(quad.corners[2].Value(), (Vector3{3.5f, 4.0f, 4.5f}));
  EXPECT_EQ(quad.corners[3].Value(), (Vector3{5.0f, 5.5f, 6.0f}));

  // Writing the quad back gives the bytes that were read.
  EXPECT_EQ(WriteArchive([&](DS_IOF_Virtual& out) { quad.Write(out); }), bytes);
}

TEST(ParamsCopy, CopyIsAFreshParameterWithoutTheSourcesControls) {
  auto source = std::make_unique<MediaParamT<std::int32_t>>();
  source->SetValue(17);
  CountingControl sourceControl(*source);

  // Copy construction takes the value, not the controls.
  MediaParamT<std::int32_t> copy(*source);
  EXPECT_EQ(copy.Value(), 17);
  EXPECT_TRUE(copy.Controls().empty());  // the source's controls stay behind
  CountingControl copyControl(copy);

  source.reset();  // the copy must not depend on the source in any way
  copy.SetValue(18);
  EXPECT_EQ(copyControl.Calls(), 1u);
  // Destroying the source detached its control, which now points at nothing and heard no call.
  EXPECT_EQ(sourceControl.Param(), nullptr);
  EXPECT_EQ(sourceControl.Calls(), 0u);
}

TEST(ParamsCopy, AssignmentKeepsTheTargetsControlsAndTellsThem) {
  MediaParamT<std::int32_t> source;
  source.SetValue(3);
  MediaParamT<std::int32_t> target;
  CountingControl targetControl(target);

  // Assignment copies the value and keeps the target's own controls; since the value changed, the
  // control hears once.
  target = source;
  EXPECT_EQ(target.Value(), 3);
  EXPECT_EQ(targetControl.Calls(), 1u);
  EXPECT_EQ(target.Controls(), (std::vector<MediaControl*>{&targetControl}));
  EXPECT_TRUE(source.Controls().empty());
}

TEST(ParamsCopy, CopiedRectangleHasFreshEdges) {
  MediaRectangle source;
  source.right.SetValue(640);
  CountingControl edgeControl(source.right);

  // Each edge of the copied rectangle starts with no controls, so a change to the copy does not
  // reach the source's control or its value.
  MediaRectangle copy(source);
  EXPECT_EQ(copy.right.Value(), 640);
  EXPECT_TRUE(copy.right.Controls().empty());
  copy.right.SetValue(800);
  EXPECT_EQ(edgeControl.Calls(), 0u);
  EXPECT_EQ(source.right.Value(), 640);
}

}  // namespace
}  // namespace tl
