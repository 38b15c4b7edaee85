#pragma once
// KindRegistry: the classes that may stand where a description names a class
// ("class": "DS_2D_Light"): how to make an object of each with its defaults,
// and its describe function read from and written to JSON.
//
// A class joins with one line, given a describe function (describe.h):
//
//   LayerKinds().Add<DS_SparkleConstructor>("DS_SparkleConstructor");

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace tl::pack {

class JsonReadBinder;
class JsonWriteBinder;

template <class Base>
class KindRegistry {
 public:
  struct Kind {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Base>()> create;
    std::function<void(JsonReadBinder&, Base&)> read;
    std::function<void(JsonWriteBinder&, Base&)> write;
  };

  // Adds T under `name` (the name its Write stores), replacing an entry of
  // that name. Describe(binder, T&) must be visible here.
  template <class T>
  void Add(std::string name);

  const Kind* Find(std::string_view name) const {
    for (const Kind& kind : kinds_) {
      if (kind.name == name) return &kind;
    }
    return nullptr;
  }
  // The kind of `object`'s own class (not one of its bases).
  const Kind* FindFor(const Base& object) const {
    const std::type_index type(typeid(object));
    for (const Kind& kind : kinds_) {
      if (kind.type == type) return &kind;
    }
    return nullptr;
  }
  // "A, B, C", for messages; "none yet" when empty.
  std::string Names() const {
    std::string names;
    for (const Kind& kind : kinds_) names += (names.empty() ? "" : ", ") + kind.name;
    return names.empty() ? "none yet" : names;
  }

 private:
  std::vector<Kind> kinds_;
};

}  // namespace tl::pack
