/*
 * Walks two JSON values side by side and reports the first place where they differ. The result
 * carries a path built from dotted keys and bracketed indices, plus shortened text for each side.
 * Recursion descends only while both sides are objects or both are lists.
 */
#include "tools/pack/json_diff.h"

namespace tl::pack {

namespace {

// A top-level key gets no leading dot: Child("", "zoom") is "zoom", and Child("scene", "zoom") is
// "scene.zoom".
std::string Child(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

std::string Shown(const Json& value) {
  std::string text = value.dump();
  constexpr std::size_t kLongest = 80;
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

}  // namespace

std::optional<JsonDifference> FirstDifference(const Json& a, const Json& b, const std::string& path) {
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end()) return JsonDifference{Child(path, key), Shown(value), "nothing"};
      if (auto difference = FirstDifference(value, *other, Child(path, key))) return difference;
    }
    for (const auto& [key, value] : b.items()) {
      if (!a.contains(key)) return JsonDifference{Child(path, key), "nothing", Shown(value)};
    }
    return std::nullopt;
  }
  if (a.is_array() && b.is_array()) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      // Shared indices are compared before the lengths, so [1,2] against [1,3,4] reports path
      // "[1]" and not the entry counts.
      if (auto difference = FirstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]")) return difference;
    }
    if (a.size() != b.size()) {
      return JsonDifference{path, std::to_string(a.size()) + " entries", std::to_string(b.size()) + " entries"};
    }
    return std::nullopt;
  }
  // Mixed kinds, such as an object against a list or a number against a string, fall through to
  // here and are compared whole.
  if (a == b) return std::nullopt;
  return JsonDifference{path, Shown(a), Shown(b)};
}

}  // namespace tl::pack
