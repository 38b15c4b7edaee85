#pragma once
// File links: a path and a signed 64-bit stamp naming a file of the author's disk
// (stamp = last-write time), a resource of an authoring-tool module (path ends in
// ".dll", stamp = resource id) or, with an empty path, a resource of the saver's own
// executable (stamp = resource id).
//
// Links are keys of the resource store: ordered by path, code unit by code unit and
// case-sensitive, then by stamp as a signed number. FileLinkKey is the plain value;
// DS_FileLink3 is the parameter that owners hold, with the kinds DS_ImageFileLink,
// DS_MeshFile and DS_HLSLEffectFile.
//
// Stored form: ReadString (path) then ReadInt64 (stamp), read raw.

#include <compare>
#include <cstdint>
#include <string_view>

#include "archive/ds_string.h"
#include "archive/embedded_file.h"
#include "archive/iof_stream.h"
#include "params/media_param.h"

namespace tl {

struct FileLinkKey {
  ds_string path;
  std::int64_t stamp = 0;

  friend auto operator<=>(const FileLinkKey&, const FileLinkKey&) = default;
  friend bool operator==(const FileLinkKey&, const FileLinkKey&) = default;
};

// The extension of `path`: from its last "." on, ASCII letters lower-cased
// (".DLL" gives ".dll"); empty when the path has no ".".
ds_string LinkExtension(std::u16string_view path);

// The link of an embedded file record: a module resource (id not 0) is linked by
// (module name, id); any other record by (record name, n), n being the next value
// of the process-wide legacy link counter.
FileLinkKey LinkFromRecord(const EmbeddedFile& record);
// Restarts the legacy link counter at 0, for tests.
void ResetLegacyLinkCounter();

class DS_FileLink3 : public MediaParam {
 public:
  DS_FileLink3() = default;
  explicit DS_FileLink3(FileLinkKey key);
  DS_FileLink3(const DS_FileLink3& other);
  DS_FileLink3& operator=(const DS_FileLink3& other);

  const ds_string& Path() const { return path_; }
  std::int64_t Stamp() const { return stamp_; }
  FileLinkKey Value() const { return FileLinkKey{path_, stamp_}; }
  ds_string Extension() const { return LinkExtension(path_); }

  // Stores a link that differs from the current one and notifies the controls.
  void SetValue(const FileLinkKey& key);

  // Writes the stored link straight into path and stamp, telling no control.
  void ReadRaw(DS_IOF_Virtual& stream);
  // The same for a link that does not come from an archive (a tool's description).
  void StoreRaw(const FileLinkKey& key);
  void Write(DS_IOF_Virtual& stream) const;

  friend std::strong_ordering operator<=>(const DS_FileLink3& a, const DS_FileLink3& b);
  friend bool operator==(const DS_FileLink3& a, const DS_FileLink3& b);

 private:
  ds_string path_;
  std::int64_t stamp_ = 0;
};

// A picture.
class DS_ImageFileLink : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

// A mesh in DirectX .x form.
class DS_MeshFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

// A compiled effect.
class DS_HLSLEffectFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

}  // namespace tl
