// Scaled parameters and the speed parameter: derived values in single precision
// and the phase clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "tests/params/param_test_support.h"

namespace tl {
namespace {

using test::CountingControl;
using test::ReadArchive;
using test::WriteArchive;

struct ByteCase {
  float scale;
  float offset;
  std::uint32_t value;
  std::uint8_t expected;
};

TEST(ParamsScaled, ByteIsTheLowByteOfTheTruncatedSinglePrecisionResult) {
  const float inf = std::numeric_limits<float>::infinity();
  const ByteCase cases[] = {
      {2.55f, 0.0f, 100, 255},  // 2.55f × 100 rounds to 255.0f in float (254.99... in double)
      {2.55f, 0.0f, 0, 0},
      {1.0f, 0.0f, 300, 44},          // 300 mod 256
      {1.0f, 0.9f, 255, 255},         // 255.9 truncates to 255
      {1.0f, 0.0f, 256, 0},           // only the low 8 bits are kept
      {1.0f, -1.5f, 0, 255},          // -1.5 truncates to -1 = 0x...FF
      {-2.55f, 255.0f, 0, 255},       // a layer's alpha from transparency 0
      {-2.55f, 255.0f, 100, 0},       // ... and from transparency 100
      {1.0f, 0.0f, 16777471, 0},      // 2^24 + 255 rounds to 2^24 + 256 as a float
      {1.0f, 0.0f, 0xFFFFFFFFu, 0},   // 4294967296.0f: unsigned, not -1
      {1.0f, 0.0f, 2147483649u, 0},   // rounds to 2^31, beyond the int range
      {-1.0f, 0.0f, 0xFFFFFFFFu, 0},  // -2^32
      {1e30f, 0.0f, 0xFFFFFFFFu, 0},  // overflows to infinity
      {1.0f, -inf, 5, 0},
      {std::nanf(""), 0.0f, 5, 0},
  };
  // A new parameter per case keeps one case's scale, offset and value from leaking into the next.
  for (const ByteCase& c : cases) {
    UINTSclaleTo<std::uint8_t> param;
    param.SetScaleAndOffset(c.scale, c.offset);
    param.SetValue(c.value);
    EXPECT_EQ(param.Derived(), c.expected) << "scale " << c.scale << " offset " << c.offset << " value " << c.value;
  }
}

// No scale or offset is set before the first check, and the raw maximum comes back as its own
// float rounding, so the starting mapping leaves values unchanged.
TEST(ParamsScaled, FloatIsComputedInSinglePrecision) {
  UINTSclaleTo<float> param;
  param.SetValue(0xFFFFFFFFu);
  EXPECT_EQ(param.Derived(), 4294967296.0f);  // unsigned conversion, rounded to float

  // A camera's zoom (120 × 0.01) and speed (50 × 0.02).
  param.SetValue(120);
  // Setting scale and offset after the value still recomputes the derived value: 120 × 0.01 gives
  // 1.2.
  param.SetScaleAndOffset(0.01f, 0.0f);
  EXPECT_FLOAT_EQ(param.Derived(), 1.2f);
  param.SetValue(50);
  param.SetScaleAndOffset(0.02f, 0.0f);
  // In float, 50 × 0.02f rounds to exactly 1.0f, so an exact comparison holds; the speed fixture
  // below relies on the same product.
  EXPECT_EQ(param.Derived(), 1.0f);

  // A wave length: 50 × 0.0005 + 0.001.
  param.SetScaleAndOffset(0.0005f, 0.001f);
  // The value is still 50 from before, so 50 × 0.0005 + 0.001 gives 0.026.
  EXPECT_FLOAT_EQ(param.Derived(), 0.026f);

  param.SetScaleAndOffset(1e30f, 0.0f);
  param.SetValue(0xFFFFFFFFu);
  // 1e30 × 4294967296 is about 4.3e39, above the largest float, so the product overflows to
  // infinity.
  EXPECT_TRUE(std::isinf(param.Derived()));
}

TEST(ParamsScaled, MediaFloatBehavesAsAScaledFloat) {
  MediaFloat<std::uint32_t> turbulence;
  turbulence.SetScaleAndOffset(3.0f, 0.0f);
  turbulence.SetValue(7);
  EXPECT_EQ(turbulence.Derived(), 21.0f);
  // A lone parameter lists exactly one control, itself.
  ASSERT_EQ(turbulence.Controls().size(), 1u);
  EXPECT_EQ(turbulence.Controls()[0], static_cast<MediaControl*>(&turbulence));
}

TEST(ParamsScaled, ItsOwnControlComesBeforeAnyBinding) {
  UINTSclaleTo<float> param;
  // Making a CountingControl on the parameter appends it after the parameter's own entry, and
  // Param() still names the parameter.
  CountingControl binding(param);
  ASSERT_EQ(param.Controls().size(), 2u);
  EXPECT_EQ(param.Controls()[0], static_cast<MediaControl*>(&param));
  EXPECT_EQ(param.Controls()[1], &binding);
  EXPECT_EQ(param.Param(), &param);
}

TEST(ParamsScaled, ReadAndSetUpdatesTheDerivedValueAndRawReadLeavesItStale) {
  const auto bytes = WriteArchive([](DS_IOF_Virtual& out) { out.WriteUInt(100); });

  UINTSclaleTo<float> set;
  set.SetScaleAndOffset(0.5f, 1.0f);
  // ReadAndSet stores the read value and recomputes: 100 × 0.5 + 1 gives 51.
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { set.ReadAndSet(in); });
  EXPECT_EQ(set.Value(), 100u);
  EXPECT_EQ(set.Derived(), 51.0f);

  UINTSclaleTo<float> raw;
  raw.SetScaleAndOffset(0.5f, 1.0f);
  ReadArchive(bytes, [&](DS_IOF_Virtual& in) { raw.ReadRaw(in); });
  EXPECT_EQ(raw.Value(), 100u);
  // ReadRaw stores the value without recomputing, so the derived value stays 0 × 0.5 + 1.
  EXPECT_EQ(raw.Derived(), 1.0f);  // still the value of 0
}

TEST(ParamsScaled, TruncatedReadAndSetKeepsValueAndDerivedValue) {
  UINTSclaleTo<std::uint8_t> param;
  param.SetScaleAndOffset(2.0f, 0.0f);
  param.SetValue(60);
  CountingControl binding(param);
  // A single byte is too short for the unsigned value. The failed read keeps value 60 and derived
  // 120, and the binding is not notified.
  ReadArchive({0xAA}, [&](DS_IOF_Virtual& in) { param.ReadAndSet(in); });
  EXPECT_EQ(param.Value(), 60u);
  EXPECT_EQ(param.Derived(), 120);
  EXPECT_EQ(binding.Calls(), 0u);
}

TEST(ParamsScaled, CopyGetsValueScaleOffsetAndIsItsOwnControl) {
  auto source = std::make_unique<UINTSclaleTo<float>>();
  source->SetScaleAndOffset(0.25f, 2.0f);
  source->SetValue(8);
  CountingControl sourceBinding(*source);

  // The copy takes value, scale and offset but not the source's binding: its control list holds
  // only itself.
  UINTSclaleTo<float> copy(*source);
  EXPECT_EQ(copy.Value(), 8u);
  EXPECT_EQ(copy.Scale(), 0.25f);
  EXPECT_EQ(copy.Offset(), 2.0f);
  EXPECT_EQ(copy.Derived(), 4.0f);
  ASSERT_EQ(copy.Controls().size(), 1u);
  EXPECT_EQ(copy.Controls()[0], static_cast<MediaControl*>(&copy));
  EXPECT_EQ(copy.Param(), &copy);

  // After the source is destroyed, the copy still recomputes alone (16 × 0.25 + 2 gives 6), and
  // the source's binding sees no call.
  source.reset();
  copy.SetValue(16);
  EXPECT_EQ(copy.Derived(), 6.0f);
  EXPECT_EQ(sourceBinding.Calls(), 0u);
}

TEST(ParamsScaled, AssignmentTakesScaleAndOffsetEvenForAnEqualValue) {
  UINTSclaleTo<float> source;
  source.SetScaleAndOffset(2.0f, 1.0f);
  source.SetValue(10);
  UINTSclaleTo<float> target;
  target.SetValue(10);

  // Both raw values are 10, yet assignment still takes the new scale and offset: 10 × 2 + 1 gives
  // 21.
  target = source;
  EXPECT_EQ(target.Derived(), 21.0f);
  ASSERT_EQ(target.Controls().size(), 1u);
  EXPECT_EQ(target.Controls()[0], static_cast<MediaControl*>(&target));

  const UINTSclaleTo<float>& same = target;
  target = same;  // self-assignment changes nothing
  EXPECT_EQ(target.Derived(), 21.0f);
}

TEST(ParamsScaled, MovedParametersNeverPointAtTheSource) {
  MediaSpeedParam source;
  source.SetScaleAndOffset(2.0f, 0.0f);
  source.SetValue(3);
  source.Advance(0.1f);
  // The first advance covers 0.1 s at derived speed 6, giving phase 0.6. The move carries this
  // phase and re-points the control list at the new object.
  MediaSpeedParam moved(std::move(source));
  EXPECT_EQ(moved.Derived(), 6.0f);
  EXPECT_FLOAT_EQ(moved.Phase(), 0.6f);
  ASSERT_EQ(moved.Controls().size(), 1u);
  EXPECT_EQ(moved.Controls()[0], static_cast<MediaControl*>(&moved));

  // Growing a vector relocates its parameters; each must stay its own control.
  std::vector<UINTSclaleTo<std::uint8_t>> params(1);
  // Forty appends make the vector reallocate and move the parameters it already holds.
  for (std::uint32_t i = 0; i < 40; ++i) params.emplace_back().SetValue(i);
  for (auto& param : params) {
    ASSERT_EQ(param.Controls().size(), 1u);
    EXPECT_EQ(param.Controls()[0], static_cast<MediaControl*>(&param));
    EXPECT_EQ(param.Param(), &param);
  }
  params.back().SetValue(200);
  EXPECT_EQ(params.back().Derived(), 200);
}

class ParamsSpeed : public ::testing::Test {
 protected:
  // A speed whose derived value is 1.0, like a camera speed of 50 × 0.02.
  ParamsSpeed() {
    // The value is set before the scale; the derived value is recomputed once the scale arrives:
    // 50 × 0.02 gives 1.0.
    speed.SetValue(50);
    speed.SetScaleAndOffset(0.02f, 0.0f);
  }
  MediaSpeedParam speed;
};

// Each step is the time since the last advance, capped at 0.2 s, times the derived speed. Here the
// steps are 0.1, then 0.1, then 1.8 capped to 0.2, so the phase reaches 0.4.
TEST_F(ParamsSpeed, CountsAtMostAFifthOfASecondPerAdvance) {
  const float times[] = {0.1f, 0.2f, 2.0f};
  const float steps[] = {0.1f, 0.1f, 0.2f};
  float phase = 0.0f;
  for (int i = 0; i < 3; ++i) {
    speed.Advance(times[i]);
    phase += steps[i];
    EXPECT_FLOAT_EQ(speed.LastStep(), steps[i]) << "at t = " << times[i];
    EXPECT_FLOAT_EQ(speed.Phase(), phase) << "at t = " << times[i];
  }
  EXPECT_EQ(speed.LastTime(), 2.0f);
}

TEST_F(ParamsSpeed, FirstAdvanceCountsFromZero) {
  // There is no earlier time, so the step counts from 0; 30 s is capped to 0.2.
  speed.Advance(30.0f);
  EXPECT_FLOAT_EQ(speed.Phase(), 0.2f);
}

TEST_F(ParamsSpeed, TimeGoingBackwardsAddsNothing) {
  speed.Advance(5.0f);
  const float phase = speed.Phase();
  // A backward time adds a zero step but still becomes the last time, so the next step from 3.0 to
  // 3.1 is 0.1.
  speed.Advance(3.0f);
  EXPECT_EQ(speed.Phase(), phase);
  EXPECT_EQ(speed.LastStep(), 0.0f);
  EXPECT_EQ(speed.LastTime(), 3.0f);
  speed.Advance(3.1f);
  EXPECT_FLOAT_EQ(speed.Phase(), phase + 0.1f);
}

TEST_F(ParamsSpeed, StepIsScaledByTheDerivedSpeed) {
  // The fixture's scale stays in place, so 150 × 0.02 gives speed 3.0, and a 0.1 s step adds 0.3.
  speed.SetValue(150);  // 3.0
  speed.Advance(0.1f);
  EXPECT_FLOAT_EQ(speed.LastStep(), 0.3f);
  EXPECT_FLOAT_EQ(speed.Phase(), 0.3f);
}

}  // namespace
}  // namespace tl
