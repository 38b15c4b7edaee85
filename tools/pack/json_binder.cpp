/*
 * Defines the non-template members of the two binders. JsonReadBinder walks a parsed JSON object:
 * each Field call takes one key (Take records it in known_), converts it, and reports problems to
 * PackInput under a dotted path such as slides[0].scene; Finish then reports keys no call took.
 * Nested objects get a nested binder on the same input with a child path. JsonWriteBinder builds
 * an object field by field, and its nested binders share one problems list and one MediaOutput,
 * which receives the bytes of embedded files.
 */
#include "tools/pack/json_binder.h"

#include <algorithm>
#include <filesystem>

namespace tl::pack {

namespace {

// Comma-separated list for messages: {"a", "b"} gives "a, b", and an empty vector gives "".
std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// Path of a list element: ("slides", 2) gives "slides[2]".
std::string Indexed(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

}  // namespace

// ---- JsonReadBinder ----

JsonReadBinder::JsonReadBinder(const Json& object, std::string path, PackInput& input)
    : object_(&object), path_(std::move(path)), input_(input) {}

// At the top path_ is empty, so "scene" stays "scene"; under "slides[0]" it becomes
// "slides[0].scene".
std::string JsonReadBinder::Child(std::string_view name) const {
  return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

// The name is recorded even when the key is absent, so Finish's list of the fields here names
// every field asked for; the find keeps known_ free of duplicates.
const Json* JsonReadBinder::Take(std::string_view name) {
  const std::string key(name);
  if (std::find(known_.begin(), known_.end(), key) == known_.end()) known_.push_back(key);
  const auto found = object_->find(key);
  return found == object_->end() ? nullptr : &*found;
}

// Must run after every Field call for this object, or keys asked for later are reported as
// unknown. Each unknown key is its own error, listing the known names in the order they were asked
// for.
void JsonReadBinder::Finish() {
  for (const auto& [key, value] : object_->items()) {
    if (std::find(known_.begin(), known_.end(), key) != known_.end()) continue;
    input_.Error(Child(key), "unknown field name \"" + key + "\" (fields here: " + Join(known_) + ")");
  }
}

// On false the caller returns, so the field keeps the value it had before.
bool JsonReadBinder::IsObject(const Json& value, const std::string& path) {
  if (value.is_object()) return true;
  input_.Error(path, "wrong type: expected an object, got " + TypeName(value));
  return false;
}

bool JsonReadBinder::IsList(const Json& value, const std::string& path) {
  if (value.is_array()) return true;
  input_.Error(path, "wrong type: expected a list, got " + TypeName(value));
  return false;
}

// A present list replaces the old values. An element that fails to convert is reported and still
// pushed as 0, so the list keeps the JSON's length and later indices still match.
void JsonReadBinder::Field(std::string_view name, std::vector<float>& values) {
  const Json* value = Take(name);
  if (value == nullptr) return;
  const std::string path = Child(name);
  if (!IsList(*value, path)) return;
  values.clear();
  for (std::size_t i = 0; i < value->size(); ++i) {
    float number = 0;
    if (std::string problem = FromJson((*value)[i], number); !problem.empty()) input_.Error(Indexed(path, i), problem);
    values.push_back(number);
  }
}

// Fields the object leaves out keep their values; unknown keys are reported by the nested Finish.
void JsonReadBinder::Field(std::string_view name, MediaRectangle& rectangle) {
  const Json* value = Take(name);
  if (value == nullptr || !IsObject(*value, Child(name))) return;
  JsonReadBinder nested(*value, Child(name), input_);
  nested.Field("left", rectangle.left);
  nested.Field("right", rectangle.right);
  nested.Field("top", rectangle.top);
  nested.Field("bottom", rectangle.bottom);
  nested.Field("extraX", rectangle.extraX);
  nested.Field("extraY", rectangle.extraY);
  nested.Finish();
}

void JsonReadBinder::Field(std::string_view name, MediaQuad& quad) {
  const Json* value = Take(name);
  if (value == nullptr || !IsList(*value, Child(name))) return;
  // Exactly kCornerCount entries are required, and on a wrong count no corner changes.
  if (value->size() != MediaQuad::kCornerCount) {
    input_.Error(Child(name), "expected four corners, got " + std::to_string(value->size()));
    return;
  }
  for (std::size_t i = 0; i < MediaQuad::kCornerCount; ++i) {
    Vector3 corner{};
    // A bad corner is reported and keeps its value while the other corners are stored raw.
    if (std::string problem = FromJson((*value)[i], corner); !problem.empty()) {
      input_.Error(Indexed(Child(name), i), problem);
      continue;
    }
    quad.corners[i].StoreRaw(corner);
  }
}

void JsonReadBinder::Field(std::string_view name, FileLinkKey& link) {
  const Json* value = Take(name);
  if (value == nullptr || !IsObject(*value, Child(name))) return;
  JsonReadBinder nested(*value, Child(name), input_);
  nested.Field("path", link.path);
  nested.Field("stamp", link.stamp);
  nested.Finish();
}

// Two forms: {"file": name} hands the file, the link and the picture flag to
// PackInput::EmbedAtLink; otherwise "path" and "stamp" are read over the link's current key, so a
// missing one keeps its old part, and the key is stored raw.
void JsonReadBinder::Link(std::string_view name, DS_FileLink3& link, bool picture) {
  const Json* value = Take(name);
  const std::string path = Child(name);
  if (value == nullptr || !IsObject(*value, path)) return;
  if (value->contains("file")) {
    // Mixing the two forms is reported and leaves the link unchanged.
    if (value->contains("path") || value->contains("stamp")) {
      input_.Error(path, "give either \"file\" or \"path\" and \"stamp\", not both");
      return;
    }
    JsonReadBinder nested(*value, path, input_);
    // Only "file" is allowed here: marking it known makes Finish report any other key.
    nested.known_.push_back("file");
    nested.Finish();
    const Json& file = value->at("file");
    if (!file.is_string()) {
      input_.Error(path + ".file", "wrong type: expected the name of a media file, got " + TypeName(file));
    } else {
      input_.EmbedAtLink(link, file.get<std::string>(), picture, path + ".file");
    }
    return;
  }
  FileLinkKey key = link.Value();
  JsonReadBinder nested(*value, path, input_);
  // "file" cannot be present in this branch; it is marked known so that an error's list of fields
  // names the embedding form as well.
  nested.known_.push_back("file");
  nested.Field("path", key.path);
  nested.Field("stamp", key.stamp);
  nested.Finish();
  link.StoreRaw(key);
}

void JsonReadBinder::Field(std::string_view name, EmbeddedBlob& blob) {
  if (const Json* value = Take(name)) ReadObject(*value, Child(name), blob);
}

void JsonReadBinder::Field(std::string_view name, EmbeddedFile& record) {
  if (const Json* value = Take(name)) ReadObject(*value, Child(name), record);
}

// A bare string names the media file, and the stored name is its last path component ("pics/a.jpg"
// gives "a.jpg"); the name is set even when ReadMedia returns nothing.
void JsonReadBinder::ReadObject(const Json& value, const std::string& path, EmbeddedBlob& blob) {
  if (value.is_string()) {
    const std::string file = value.get<std::string>();
    if (auto bytes = input_.ReadMedia(file, path)) blob.bytes = std::move(*bytes);
    blob.name = FromUtf8(std::filesystem::path(file).filename().string());
    return;
  }
  if (!IsObject(value, path)) return;
  // In object form the name comes only from "name"; without it the blob keeps its previous name.
  JsonReadBinder nested(value, path, input_);
  nested.Bytes("file", blob.bytes, blob.name);
  nested.Field("name", blob.name);
  nested.Finish();
}

// A bare string sets only bytes and name; resourceId and moduleName keep their values.
void JsonReadBinder::ReadObject(const Json& value, const std::string& path, EmbeddedFile& record) {
  if (value.is_string()) {
    ReadObject(value, path, static_cast<EmbeddedBlob&>(record));
    return;
  }
  if (!IsObject(value, path)) return;
  JsonReadBinder nested(value, path, input_);
  nested.Field("resourceId", record.resourceId);
  nested.Field("moduleName", record.moduleName);
  nested.Bytes("file", record.bytes, record.name);
  nested.Field("name", record.name);
  nested.Finish();
}

// storedName matters only to JsonWriteBinder::Bytes. A missing field leaves the bytes as they are.
void JsonReadBinder::Bytes(std::string_view name, SharedBytes& bytes, const ds_string& /*storedName*/) {
  const Json* value = Take(name);
  if (value == nullptr) return;
  if (!value->is_string()) {
    input_.Error(Child(name), "wrong type: expected the name of a media file, got " + TypeName(*value));
    return;
  }
  if (auto read = input_.ReadMedia(value->get<std::string>(), Child(name))) bytes = std::move(*read);
}

// ---- JsonWriteBinder ----

JsonWriteBinder::JsonWriteBinder(Json& object, std::string path, MediaOutput& media)
    : object_(&object), path_(std::move(path)), media_(&media), problems_(&ownProblems_) {}

// Nested binders use this constructor so every problem lands in the top binder's list; the public
// one points problems_ at its own ownProblems_.
JsonWriteBinder::JsonWriteBinder(Json& object, std::string path, MediaOutput& media, std::vector<std::string>& problems)
    : object_(&object), path_(std::move(path)), media_(&media), problems_(&problems) {}

std::string JsonWriteBinder::Child(std::string_view name) const {
  return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

void JsonWriteBinder::Field(std::string_view name, std::vector<float>& values) {
  Json list = Json::array();
  for (const float value : values) list.push_back(ToJson(value));
  Set(name, std::move(list));
}

void JsonWriteBinder::Field(std::string_view name, MediaRectangle& rectangle) {
  Json object = Json::object();
  JsonWriteBinder nested(object, Child(name), *media_, *problems_);
  nested.Field("left", rectangle.left);
  nested.Field("right", rectangle.right);
  nested.Field("top", rectangle.top);
  nested.Field("bottom", rectangle.bottom);
  nested.Field("extraX", rectangle.extraX);
  nested.Field("extraY", rectangle.extraY);
  Set(name, std::move(object));
}

// Corners are written from Value() and read back with StoreRaw, so the raw values round-trip.
void JsonWriteBinder::Field(std::string_view name, MediaQuad& quad) {
  Json corners = Json::array();
  for (const auto& corner : quad.corners) corners.push_back(ToJson(corner.Value()));
  Set(name, std::move(corners));
}

void JsonWriteBinder::Field(std::string_view name, FileLinkKey& link) {
  Set(name, Json{{"path", ToJson(link.path)}, {"stamp", ToJson(link.stamp)}});
}

// A link is always written in the "path"/"stamp" form; the {"file": ...} form exists only for
// reading.
void JsonWriteBinder::Field(std::string_view name, DS_FileLink3& link) {
  FileLinkKey key = link.Value();
  Field(name, key);
}

void JsonWriteBinder::Field(std::string_view name, EmbeddedBlob& blob) { Set(name, WriteObject(Child(name), blob)); }

void JsonWriteBinder::Field(std::string_view name, EmbeddedFile& record) {
  Set(name, WriteObject(Child(name), record));
}

// Mirrors the reading form, with "file" before "name"; the nested binder shares media_ and
// problems_.
Json JsonWriteBinder::WriteObject(const std::string& path, EmbeddedBlob& blob) {
  Json object = Json::object();
  JsonWriteBinder nested(object, path, *media_, *problems_);
  nested.Bytes("file", blob.bytes, blob.name);
  nested.Field("name", blob.name);
  return object;
}

Json JsonWriteBinder::WriteObject(const std::string& path, EmbeddedFile& record) {
  Json object = Json::object();
  JsonWriteBinder nested(object, path, *media_, *problems_);
  nested.Field("resourceId", record.resourceId);
  nested.Field("moduleName", record.moduleName);
  nested.Bytes("file", record.bytes, record.name);
  nested.Field("name", record.name);
  return object;
}

// Reading such an object back leaves the bytes unchanged, since JsonReadBinder::Bytes skips an
// absent field.
void JsonWriteBinder::Bytes(std::string_view name, SharedBytes& bytes, const ds_string& storedName) {
  // No bytes: no file, and the field is left out.
  if (!bytes.empty()) Set(name, media_->Store(bytes, storedName));
}

}  // namespace tl::pack
