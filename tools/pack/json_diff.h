#pragma once
// The first place where two descriptions differ, for telling which field an
// archive could not carry.

#include <optional>
#include <string>

#include "tools/pack/json_value.h"

namespace tl::pack {

struct JsonDifference {
  std::string path;   // the field, e.g. "slides[0].name" ("" for the top level)
  std::string here;   // what `a` holds there (shortened), or "nothing"
  std::string there;  // what `b` holds there
};

// The first difference (fields in `a`'s order, then the fields only `b` has),
// or nothing when the two are equal.
std::optional<JsonDifference> FirstDifference(const Json& a, const Json& b, const std::string& path = "");

}  // namespace tl::pack
