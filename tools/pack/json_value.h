#pragma once
// The description's JSON values and the archive's value types: each FromJson
// converts one JSON value and says what is wrong with it (empty when nothing
// is); each ToJson gives the value that FromJson turns back into the same bits.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "archive/ds_string.h"
#include "archive/guid.h"
#include "archive/primitives.h"
#include "platform/math/types.h"

namespace tl::pack {

// Keys keep their order, so that a dump reads in the order of the archive.
using Json = nlohmann::ordered_json;

// "a string", "a number", "an object" ... for messages.
std::string TypeName(const Json& value);

std::string FromJson(const Json& value, std::uint32_t& out);
std::string FromJson(const Json& value, std::int32_t& out);
std::string FromJson(const Json& value, std::int64_t& out);
// A number that fits a float, or "NaN", "Infinity", "-Infinity".
std::string FromJson(const Json& value, float& out);
// true or false, or a byte 0 to 255 (an archive flag keeps its byte).
std::string FromJson(const Json& value, Flag& out);
// Any text without U+0000 (the archive's strings end at the first zero unit).
std::string FromJson(const Json& value, ds_string& out);
// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string FromJson(const Json& value, Guid& out);
// [x, y, z], each as a float.
std::string FromJson(const Json& value, Vector3& out);
// [x, y], each a signed 32-bit number.
std::string FromJson(const Json& value, Point& out);

Json ToJson(std::uint32_t value);
Json ToJson(std::int32_t value);
Json ToJson(std::int64_t value);
// The shortest decimal that reads back as the same float.
Json ToJson(float value);
Json ToJson(Flag value);
Json ToJson(const ds_string& value);
Json ToJson(const Guid& value);
Json ToJson(const Vector3& value);
Json ToJson(const Point& value);

}  // namespace tl::pack
