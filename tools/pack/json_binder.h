#pragma once
// Binders between archived objects and their JSON description. One describe
// function per class names its fields once, in the order of its archive form:
//
//   template <class B>
//   void Describe(B& b, DS_SlideContainer& slide) {
//     b.Field("fadeInSeconds", slide.fadeInSeconds);
//     b.Object("scene", ...); ...
//   }
//
// JsonReadBinder sets each field that the JSON object gives (a missing field
// keeps the value the constructor gave), reports wrong types, numbers out of
// range, missing media files and unknown field names with the field's path;
// JsonWriteBinder writes every field. Parameters are set the way the archive
// reader sets them: raw (no control is told), except the scaled ones, which
// are set with SetValue so that their derived values follow.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "archive/embedded_file.h"
#include "document/file_link.h"
#include "params/media_param_t.h"
#include "params/media_quad.h"
#include "params/media_rectangle.h"
#include "params/scaled_param.h"
#include "tools/pack/json_value.h"
#include "tools/pack/kind_registry.h"
#include "tools/pack/media.h"

namespace tl::pack {

class JsonReadBinder {
 public:
  // `object` must outlive the binder; `path` is its field path ("" at the top).
  JsonReadBinder(const Json& object, std::string path, PackInput& input);
  JsonReadBinder(const JsonReadBinder&) = delete;
  JsonReadBinder& operator=(const JsonReadBinder&) = delete;

  void Field(std::string_view name, std::uint32_t& value) { Value(name, value); }
  void Field(std::string_view name, std::int32_t& value) { Value(name, value); }
  void Field(std::string_view name, std::int64_t& value) { Value(name, value); }
  void Field(std::string_view name, float& value) { Value(name, value); }
  void Field(std::string_view name, Flag& value) { Value(name, value); }
  void Field(std::string_view name, ds_string& value) { Value(name, value); }
  void Field(std::string_view name, Guid& value) { Value(name, value); }
  void Field(std::string_view name, std::vector<float>& values);

  template <class T, class Form>
  void Field(std::string_view name, MediaParamTB<T, Form>& param) {
    T value = param.Value();
    if (Value(name, value)) param.StoreRaw(value);
  }
  template <class T>
  void Field(std::string_view name, UINTSclaleTo<T>& param) {
    std::uint32_t value = param.Value();
    if (Value(name, value)) param.SetValue(value);
  }
  // {"left", "right", "top", "bottom", "extraX", "extraY"}.
  void Field(std::string_view name, MediaRectangle& rectangle);
  // The four corners in order, each [x, y, z].
  void Field(std::string_view name, MediaQuad& quad);

  // {"path", "stamp"}.
  void Field(std::string_view name, FileLinkKey& link);
  // {"path", "stamp"}, or {"file": name}: the file embedded under a link of its own.
  void Field(std::string_view name, DS_ImageFileLink& link) { Link(name, link, true); }
  void Field(std::string_view name, DS_FileLink3& link) { Link(name, link, false); }

  // {"name", "file"} (file: the media file holding the bytes; none for no
  // bytes), or "file" alone, the name being the file's name.
  void Field(std::string_view name, EmbeddedBlob& blob);
  // As a blob, with "resourceId" and "moduleName".
  void Field(std::string_view name, EmbeddedFile& record);

  // The bytes of media file "name" (none when the field is missing).
  void Bytes(std::string_view name, SharedBytes& bytes, const ds_string& storedName);

  // A nested object, described by Describe(binder, T&).
  template <class T>
  void Object(std::string_view name, T& item);
  // A list of values described like Object (or EmbeddedFile / EmbeddedBlob); it
  // replaces the list.
  template <class T>
  void ObjectList(std::string_view name, std::vector<T>& items);
  // A list of items of one class, each made with its defaults and described;
  // they are appended.
  template <class T>
  void ItemList(std::string_view name, std::vector<std::shared_ptr<T>>& items);
  // An object of a class that the JSON names ("class": "..."), one of `kinds`.
  template <class Base, class Pointer>
  void Polymorphic(std::string_view name, Pointer& item, const KindRegistry<Base>& kinds);
  template <class Base, class Pointer>
  void PolymorphicList(std::string_view name, std::vector<Pointer>& items, const KindRegistry<Base>& kinds);

  // Reports the keys that no field asked for. Called once all fields are bound.
  void Finish();
  // Problems with the values of fields (for checks after binding).
  void Error(std::string_view name, const std::string& message) { input_.Error(Child(name), message); }

  const std::string& Path() const { return path_; }
  PackInput& Input() { return input_; }

 private:
  // The value of field `name`, marking it as known; null when it is absent.
  const Json* Take(std::string_view name);
  std::string Child(std::string_view name) const;
  template <class T>
  bool Value(std::string_view name, T& out) {
    const Json* value = Take(name);
    if (value == nullptr) return false;
    if (std::string problem = FromJson(*value, out); !problem.empty()) {
      input_.Error(Child(name), problem);
      return false;
    }
    return true;
  }
  void Link(std::string_view name, DS_FileLink3& link, bool picture);
  bool IsObject(const Json& value, const std::string& path);
  bool IsList(const Json& value, const std::string& path);

  template <class T>
  void ReadObject(const Json& value, const std::string& path, T& item);
  void ReadObject(const Json& value, const std::string& path, EmbeddedBlob& blob);
  void ReadObject(const Json& value, const std::string& path, EmbeddedFile& record);
  template <class Base>
  std::unique_ptr<Base> MakeKind(const Json& value, const std::string& path, const KindRegistry<Base>& kinds);

  const Json* object_;
  std::string path_;
  PackInput& input_;
  std::vector<std::string> known_;  // every field asked for, in order
};

class JsonWriteBinder {
 public:
  // Fields are added to `object`; `path` is its field path, for messages.
  JsonWriteBinder(Json& object, std::string path, MediaOutput& media);
  JsonWriteBinder(const JsonWriteBinder&) = delete;
  JsonWriteBinder& operator=(const JsonWriteBinder&) = delete;

  void Field(std::string_view name, std::uint32_t& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, std::int32_t& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, std::int64_t& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, float& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, Flag& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, ds_string& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, Guid& value) { Set(name, ToJson(value)); }
  void Field(std::string_view name, std::vector<float>& values);

  template <class T, class Form>
  void Field(std::string_view name, MediaParamTB<T, Form>& param) {
    Set(name, ToJson(param.Value()));
  }
  template <class T>
  void Field(std::string_view name, UINTSclaleTo<T>& param) {
    Set(name, ToJson(param.Value()));
  }
  void Field(std::string_view name, MediaRectangle& rectangle);
  void Field(std::string_view name, MediaQuad& quad);
  void Field(std::string_view name, FileLinkKey& link);
  void Field(std::string_view name, DS_FileLink3& link);
  void Field(std::string_view name, EmbeddedBlob& blob);
  void Field(std::string_view name, EmbeddedFile& record);
  void Bytes(std::string_view name, SharedBytes& bytes, const ds_string& storedName);

  template <class T>
  void Object(std::string_view name, T& item);
  template <class T>
  void ObjectList(std::string_view name, std::vector<T>& items);
  template <class T>
  void ItemList(std::string_view name, std::vector<std::shared_ptr<T>>& items);
  // An object whose class has no kind in `kinds` cannot be described: the
  // field holds null and Problems() names it.
  template <class Base, class Pointer>
  void Polymorphic(std::string_view name, Pointer& item, const KindRegistry<Base>& kinds);
  template <class Base, class Pointer>
  void PolymorphicList(std::string_view name, std::vector<Pointer>& items, const KindRegistry<Base>& kinds);

  void Finish() {}
  const std::string& Path() const { return path_; }
  // Objects that could not be described, each as "FIELD: why".
  const std::vector<std::string>& Problems() const { return *problems_; }

 private:
  JsonWriteBinder(Json& object, std::string path, MediaOutput& media, std::vector<std::string>& problems);
  void Set(std::string_view name, Json value) { (*object_)[std::string(name)] = std::move(value); }
  std::string Child(std::string_view name) const;
  template <class T>
  Json WriteObject(const std::string& path, T& item);
  Json WriteObject(const std::string& path, EmbeddedBlob& blob);
  Json WriteObject(const std::string& path, EmbeddedFile& record);
  template <class Base>
  Json WriteKind(const std::string& path, Base& item, const KindRegistry<Base>& kinds);

  Json* object_;
  std::string path_;
  MediaOutput* media_;
  std::vector<std::string> ownProblems_;
  std::vector<std::string>* problems_;
};

// ---- Templates ----

template <class T>
void JsonReadBinder::ReadObject(const Json& value, const std::string& path, T& item) {
  if (!IsObject(value, path)) return;
  JsonReadBinder nested(value, path, input_);
  Describe(nested, item);
  nested.Finish();
}

template <class T>
void JsonReadBinder::Object(std::string_view name, T& item) {
  if (const Json* value = Take(name)) ReadObject(*value, Child(name), item);
}

template <class T>
void JsonReadBinder::ObjectList(std::string_view name, std::vector<T>& items) {
  const Json* value = Take(name);
  if (value == nullptr) return;
  const std::string path = Child(name);
  if (!IsList(*value, path)) return;
  items.clear();
  for (std::size_t i = 0; i < value->size(); ++i) {
    T item{};
    ReadObject((*value)[i], path + "[" + std::to_string(i) + "]", item);
    items.push_back(std::move(item));
  }
}

template <class T>
void JsonReadBinder::ItemList(std::string_view name, std::vector<std::shared_ptr<T>>& items) {
  const Json* value = Take(name);
  if (value == nullptr) return;
  const std::string path = Child(name);
  if (!IsList(*value, path)) return;
  for (std::size_t i = 0; i < value->size(); ++i) {
    auto item = std::make_shared<T>();
    ReadObject((*value)[i], path + "[" + std::to_string(i) + "]", *item);
    items.push_back(std::move(item));
  }
}

template <class Base>
std::unique_ptr<Base> JsonReadBinder::MakeKind(const Json& value, const std::string& path,
                                               const KindRegistry<Base>& kinds) {
  if (!IsObject(value, path)) return nullptr;
  const auto className = value.find("class");
  if (className == value.end()) {
    input_.Error(path + ".class", "missing field: the class of this object (one of: " + kinds.Names() + ")");
    return nullptr;
  }
  if (!className->is_string()) {
    input_.Error(path + ".class", "wrong type: expected a class name string, got " + TypeName(*className));
    return nullptr;
  }
  const auto* kind = kinds.Find(className->template get_ref<const std::string&>());
  if (kind == nullptr) {
    input_.Error(path + ".class", "unknown class \"" + className->template get<std::string>() +
                                      "\" (known here: " + kinds.Names() + ")");
    return nullptr;
  }
  std::unique_ptr<Base> item = kind->create();
  JsonReadBinder nested(value, path, input_);
  nested.known_.push_back("class");
  kind->read(nested, *item);
  nested.Finish();
  return item;
}

template <class Base, class Pointer>
void JsonReadBinder::Polymorphic(std::string_view name, Pointer& item, const KindRegistry<Base>& kinds) {
  const Json* value = Take(name);
  if (value == nullptr) return;
  if (auto made = MakeKind(*value, Child(name), kinds)) item = std::move(made);
}

template <class Base, class Pointer>
void JsonReadBinder::PolymorphicList(std::string_view name, std::vector<Pointer>& items,
                                     const KindRegistry<Base>& kinds) {
  const Json* value = Take(name);
  if (value == nullptr) return;
  const std::string path = Child(name);
  if (!IsList(*value, path)) return;
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (auto made = MakeKind((*value)[i], path + "[" + std::to_string(i) + "]", kinds)) {
      items.push_back(std::move(made));
    }
  }
}

template <class T>
Json JsonWriteBinder::WriteObject(const std::string& path, T& item) {
  Json object = Json::object();
  JsonWriteBinder nested(object, path, *media_, *problems_);
  Describe(nested, item);
  return object;
}

template <class T>
void JsonWriteBinder::Object(std::string_view name, T& item) {
  Set(name, WriteObject(Child(name), item));
}

template <class T>
void JsonWriteBinder::ObjectList(std::string_view name, std::vector<T>& items) {
  Json list = Json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    list.push_back(WriteObject(Child(name) + "[" + std::to_string(i) + "]", items[i]));
  }
  Set(name, std::move(list));
}

template <class T>
void JsonWriteBinder::ItemList(std::string_view name, std::vector<std::shared_ptr<T>>& items) {
  Json list = Json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    list.push_back(WriteObject(Child(name) + "[" + std::to_string(i) + "]", *items[i]));
  }
  Set(name, std::move(list));
}

template <class Base>
Json JsonWriteBinder::WriteKind(const std::string& path, Base& item, const KindRegistry<Base>& kinds) {
  const auto* kind = kinds.FindFor(item);
  if (kind == nullptr) {
    problems_->push_back(path + ": its class has no description form (known here: " + kinds.Names() + ")");
    return nullptr;
  }
  Json object = Json::object();
  object["class"] = kind->name;
  JsonWriteBinder nested(object, path, *media_, *problems_);
  kind->write(nested, item);
  return object;
}

template <class Base, class Pointer>
void JsonWriteBinder::Polymorphic(std::string_view name, Pointer& item, const KindRegistry<Base>& kinds) {
  if (!item) return;  // nothing stored, nothing described
  Set(name, WriteKind<Base>(Child(name), *item, kinds));
}

template <class Base, class Pointer>
void JsonWriteBinder::PolymorphicList(std::string_view name, std::vector<Pointer>& items,
                                      const KindRegistry<Base>& kinds) {
  Json list = Json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    list.push_back(WriteKind<Base>(Child(name) + "[" + std::to_string(i) + "]", *items[i], kinds));
  }
  Set(name, std::move(list));
}

template <class Base>
template <class T>
void KindRegistry<Base>::Add(std::string name) {
  Kind kind{std::move(name), std::type_index(typeid(T)),
            []() -> std::unique_ptr<Base> { return std::make_unique<T>(); },
            [](JsonReadBinder& binder, Base& item) { Describe(binder, static_cast<T&>(item)); },
            [](JsonWriteBinder& binder, Base& item) { Describe(binder, static_cast<T&>(item)); }};
  for (Kind& existing : kinds_) {
    if (existing.name == kind.name) {
      existing = std::move(kind);
      return;
    }
  }
  kinds_.push_back(std::move(kind));
}

}  // namespace tl::pack
