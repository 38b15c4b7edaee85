/*
 * Converts between the description's ordered JSON values and the archive's scalar and small
 * compound types. Each FromJson checks the JSON kind and range. It returns an empty string on
 * success, or a message built with TypeName, and it writes `out` only on success. The Vector3 and
 * Point readers call the scalar readers for each element into a local, and copy it out only when
 * every element passes. Each ToJson picks a form that its FromJson counterpart accepts, including
 * string spellings for non-finite floats.
 */
#include "tools/pack/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tl::pack {

namespace {

std::string WrongType(const char* expected, const Json& value) {
  return std::string("wrong type: expected ") + expected + ", got " + TypeName(value);
}

// A whole number within [low, high], or what is wrong with `value`.
template <class T>
std::string WholeNumber(const Json& value, T& out, const char* expected) {
  constexpr auto low = std::numeric_limits<T>::min();
  constexpr auto high = std::numeric_limits<T>::max();
  // The range message is built before the branches so every out-of-range path shares it, for
  // example "number out of range: 3000000000 is not within -2147483648 to 2147483647".
  const std::string range =
      "number out of range: " + value.dump() + " is not within " + std::to_string(low) + " to " + std::to_string(high);
  // An unsigned JSON integer is never negative, so only the upper bound is checked here.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(high)) return range;
    out = static_cast<T>(number);
    return {};
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if constexpr (std::numeric_limits<T>::is_signed) {
      if (number < static_cast<std::int64_t>(low) || number > static_cast<std::int64_t>(high)) return range;
    } else {
      if (number < 0) return range;
    }
    out = static_cast<T>(number);
    return {};
  }
  if (value.is_number_float()) {
    // 2.5 is not whole and gets the wrong-type message. 1e30 is whole and finite, so it gets the
    // range message.
    const double number = value.get<double>();
    // A whole number too large for the parser's integers arrives as a float.
    return std::isfinite(number) && std::trunc(number) == number ? range : WrongType(expected, value);
  }
  return WrongType(expected, value);
}

}  // namespace

// Numbers include their own text, so a message reads "got the number 7". Binary and discarded
// values fall out of the switch as "something else".
std::string TypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + value.dump();
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return "something else";
}

std::string FromJson(const Json& value, std::uint32_t& out) {
  return WholeNumber(value, out, "a whole number from 0 to 4294967295");
}

std::string FromJson(const Json& value, std::int32_t& out) {
  return WholeNumber(value, out, "a whole number from -2147483648 to 2147483647");
}

std::string FromJson(const Json& value, std::int64_t& out) {
  return WholeNumber(value, out, "a signed 64-bit whole number");
}

std::string FromJson(const Json& value, float& out) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Only these exact spellings are accepted; "nan" or "inf" gets the wrong-type message below.
    if (text == "NaN") {
      out = std::numeric_limits<float>::quiet_NaN();
    } else if (text == "Infinity") {
      out = std::numeric_limits<float>::infinity();
    } else if (text == "-Infinity") {
      out = -std::numeric_limits<float>::infinity();
    } else {
      return "wrong type: expected a number (or \"NaN\", \"Infinity\", \"-Infinity\"), got " + TypeName(value);
    }
    return {};
  }
  if (!value.is_number()) return WrongType("a number", value);
  // Halfway between the largest float and 2^128: a double below it rounds to
  // a finite float, one at or above it to infinity.
  constexpr double kFloatOverflow = 0x1.ffffffp+127;
  const double number = value.get<double>();
  // The negated comparison also rejects a NaN double, because every comparison with NaN is false.
  // 3.4e38 passes, while 1e39 is rejected.
  if (!(std::fabs(number) < kFloatOverflow)) {
    return "number out of range: " + value.dump() + " does not fit a 32-bit float";
  }
  out = static_cast<float>(number);
  return {};
}

std::string FromJson(const Json& value, Flag& out) {
  if (value.is_boolean()) {
    out = Flag(value.get<bool>());
    return {};
  }
  // is_number_integer also holds for unsigned JSON integers. An unsigned value too large for int64
  // reads back negative and fails the lower bound.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 255) {
    out = Flag::FromByte(static_cast<std::uint8_t>(value.get<std::int64_t>()));
    return {};
  }
  // Any other number, including 1.0 or 256, is reported as out of range rather than as the wrong
  // type.
  if (value.is_number()) return "number out of range: a flag is true, false or a byte from 0 to 255";
  return WrongType("true or false", value);
}

std::string FromJson(const Json& value, ds_string& out) {
  if (!value.is_string()) return WrongType("a string", value);
  const auto& text = value.get_ref<const std::string&>();
  // The text is checked as UTF-8 before conversion, so a zero anywhere in it is refused.
  if (text.find('\0') != std::string::npos) return "a string must not hold the character U+0000";
  out = FromUtf8(text);
  return {};
}

std::string FromJson(const Json& value, Guid& out) {
  if (!value.is_string()) return WrongType("a GUID string", value);
  const auto guid = GuidFromString(FromUtf8(value.get_ref<const std::string&>()));
  if (!guid) return "not a GUID: expected the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, got " + value.dump();
  out = *guid;
  return {};
}

std::string FromJson(const Json& value, Vector3& out) {
  if (!value.is_array() || value.size() != 3) return WrongType("a list of three numbers [x, y, z]", value);
  Vector3 read{};
  // Pointers to the three members let one loop read x, y and z. Reading into a local leaves `out`
  // unchanged if any element fails.
  float* const components[3] = {&read.x, &read.y, &read.z};
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::string problem = FromJson(value[i], *components[i]); !problem.empty()) return problem;
  }
  out = read;
  return {};
}

std::string FromJson(const Json& value, Point& out) {
  if (!value.is_array() || value.size() != 2) return WrongType("a list of two whole numbers [x, y]", value);
  Point read;
  // Each coordinate goes through the FromJson overload for its member's type, and the first
  // failing one is reported.
  if (std::string problem = FromJson(value[0], read.x); !problem.empty()) return problem;
  if (std::string problem = FromJson(value[1], read.y); !problem.empty()) return problem;
  out = read;
  return {};
}

Json ToJson(std::uint32_t value) { return value; }
Json ToJson(std::int32_t value) { return value; }
Json ToJson(std::int64_t value) { return value; }

Json ToJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as this float reads as a double that
  // normally rounds back to it too; where it would not, the double holding the
  // float exactly is written instead.
  char text[64];
  // to_chars without a precision gives the shortest text that round-trips the float. A 64-byte
  // buffer is ample, and the terminator is added for strtod.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  *end = '\0';
  const double shortest = std::strtod(text, nullptr);
  // The sign test keeps negative zero apart from zero, which compare equal.
  if (static_cast<float>(shortest) == value && std::signbit(shortest) == std::signbit(value)) return shortest;
  return static_cast<double>(value);
}

Json ToJson(Flag value) {
  // Bytes 0 and 1 are written as false and true; any other byte, such as 7, stays a number for
  // FromJson's byte branch to read back.
  if (value.Byte() <= 1) return static_cast<bool>(value);
  return value.Byte();
}

Json ToJson(const ds_string& value) { return ToUtf8(value); }

Json ToJson(const Guid& value) { return ToUtf8(GuidToString(value)); }

Json ToJson(const Vector3& value) { return Json::array({ToJson(value.x), ToJson(value.y), ToJson(value.z)}); }

Json ToJson(const Point& value) { return Json::array({ToJson(value.x), ToJson(value.y)}); }

}  // namespace tl::pack
