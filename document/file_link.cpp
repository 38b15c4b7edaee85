/*
 * Builds and compares file link keys: path extensions, keys for embedded records, and
 * DS_FileLink3, which holds a path and a stamp and notifies controls only when SetValue changes
 * them.
 */
#include "document/file_link.h"

#include <utility>

namespace tl {

namespace {
// Process-wide, as the links of legacy records must stay distinct across every
// item of every project loaded in this run.
std::int64_t legacyLinkCounter = 0;
}  // namespace

// Returns the tail from the last dot, dot included, with only ASCII capitals lowered: "Pic.JPG"
// gives ".jpg", and a path without a dot gives an empty string.
ds_string LinkExtension(std::u16string_view path) {
  const auto dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  ds_string extension(path.substr(dot));
  for (char16_t& unit : extension) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return extension;
}

// A record without a resource id gets its name and the next counter value as stamp, so two records
// both named "a" get stamps 0 and 1 and stay distinct.
FileLinkKey LinkFromRecord(const EmbeddedFile& record) {
  if (record.resourceId != 0) return FileLinkKey{record.moduleName, record.resourceId};
  return FileLinkKey{record.name, legacyLinkCounter++};
}

void ResetLegacyLinkCounter() { legacyLinkCounter = 0; }

DS_FileLink3::DS_FileLink3(FileLinkKey key) : path_(std::move(key.path)), stamp_(key.stamp) {}

DS_FileLink3::DS_FileLink3(const DS_FileLink3& other) : MediaParam(other), path_(other.path_), stamp_(other.stamp_) {}

DS_FileLink3& DS_FileLink3::operator=(const DS_FileLink3& other) {
  SetValue(other.Value());
  return *this;
}

void DS_FileLink3::SetValue(const FileLinkKey& key) {
  if (key.path == path_ && key.stamp == stamp_) return;
  path_ = key.path;
  stamp_ = key.stamp;
  NotifyControls();
}

void DS_FileLink3::ReadRaw(DS_IOF_Virtual& stream) {
  stream.ReadString(path_);
  stream.ReadInt64(stamp_);
}

void DS_FileLink3::StoreRaw(const FileLinkKey& key) {
  path_ = key.path;
  stamp_ = key.stamp;
}

void DS_FileLink3::Write(DS_IOF_Virtual& stream) const {
  stream.WriteString(path_);
  stream.WriteInt64(stamp_);
}

// Orders by path, then by stamp, which agrees with operator==.
std::strong_ordering operator<=>(const DS_FileLink3& a, const DS_FileLink3& b) {
  if (const auto byPath = a.path_ <=> b.path_; byPath != 0) return byPath;
  return a.stamp_ <=> b.stamp_;
}

bool operator==(const DS_FileLink3& a, const DS_FileLink3& b) { return a.path_ == b.path_ && a.stamp_ == b.stamp_; }

}  // namespace tl
