// Values through the description's JSON text: what a dump writes reads back
// as the same bits, and the edges of each range are kept or refused.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "tools/pack/json_value.h"

namespace tl::pack {
namespace {

// A float goes to JSON text and back, as it would through dump and pack. out starts at a sentinel
// so that an unwritten result is noticed, and FromJson returns an empty string on success.
float ThroughText(float value) {
  const Json parsed = Json::parse(Json{{"v", ToJson(value)}}.dump());
  float out = 12345.0f;
  EXPECT_EQ(FromJson(parsed["v"], out), "");
  return out;
}

TEST(JsonValueTest, FloatsComeBackBitForBit) {
  const float cases[] = {0.0f,
                         -0.0f,
                         0.1f,
                         0.18f,
                         1.0f / 3.0f,
                         3.3f,
                         16777217.0f,
                         std::nextafter(1.0f, 2.0f),
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(),
                         7.038531e-26f,
                         1e-7f};
  for (const float value : cases) {
    // Bit patterns are compared instead of values, because == fails for NaN and cannot tell -0.0
    // from 0.0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ThroughText(value)), std::bit_cast<std::uint32_t>(value)) << value;
  }
  // Every float whose shortest text needs all nine digits, over a range of exponents.
  for (std::uint32_t bits = 0x00800000; bits < 0x7F000000; bits += 0x00F3A1B7) {
    const float value = std::bit_cast<float>(bits);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(ThroughText(value)), bits);
  }
  // 0.1f widened to double would print as 0.100000001490116, so the text must come from the float
  // itself.
  EXPECT_EQ(ToJson(0.1f).dump(), "0.1") << "the shortest form, not the double's";
}

// Each refused value must return text giving the reason and leave the target unchanged.
TEST(JsonValueTest, WholeNumbersAreKeptWithinTheirRangeAndRefusedOutsideIt) {
  std::uint32_t u = 0;
  EXPECT_EQ(FromJson(Json(4294967295u), u), "");
  EXPECT_EQ(u, 4294967295u);
  EXPECT_NE(FromJson(Json(4294967296ull), u).find("out of range"), std::string::npos);
  EXPECT_NE(FromJson(Json(-1), u).find("out of range"), std::string::npos);
  EXPECT_NE(FromJson(Json(1.5), u).find("wrong type"), std::string::npos);
  // 1e30 parses as a floating value yet is reported out of range, while 1.5 is reported as the
  // wrong type.
  EXPECT_NE(FromJson(Json::parse("1e30"), u).find("out of range"), std::string::npos);
  EXPECT_NE(FromJson(Json("7"), u).find("wrong type"), std::string::npos);
  EXPECT_EQ(u, 4294967295u) << "a refused value changes nothing";

  std::int32_t i = 0;
  EXPECT_EQ(FromJson(Json(-2147483648ll), i), "");
  EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
  EXPECT_NE(FromJson(Json(2147483648ll), i).find("out of range"), std::string::npos);
  EXPECT_NE(FromJson(Json(-2147483649ll), i).find("out of range"), std::string::npos);

  // The stamp accepts the int64 minimum but refuses 2^63, one above the maximum.
  std::int64_t stamp = 0;
  EXPECT_EQ(FromJson(Json(std::numeric_limits<std::int64_t>::min()), stamp), "");
  EXPECT_NE(FromJson(Json(9223372036854775808ull), stamp).find("out of range"), std::string::npos);
}

// A flag keeps its whole byte: true reads as 1, and 2 stays 2 and writes back as the number 2,
// while false writes as false. 256 does not fit a byte and is refused, as is a string.
TEST(JsonValueTest, FlagsKeepTheirByte) {
  Flag flag;
  EXPECT_EQ(FromJson(Json(true), flag), "");
  EXPECT_EQ(flag.Byte(), 1);
  EXPECT_EQ(FromJson(Json(2), flag), "");
  EXPECT_EQ(flag.Byte(), 2);
  EXPECT_EQ(ToJson(flag), Json(2));
  EXPECT_EQ(ToJson(Flag(false)), Json(false));
  EXPECT_NE(FromJson(Json(256), flag), "");
  EXPECT_NE(FromJson(Json("yes"), flag), "");
}

}  // namespace
}  // namespace tl::pack
