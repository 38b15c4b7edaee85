#pragma once
// Byte blocks carried inside the archive: a named blob, and the file record that
// adds the resource module it came from.

#include <cstdint>

#include "archive/ds_string.h"
#include "archive/shared_bytes.h"

namespace tl {

// A byte block with a name (a file name or full path); copies share the bytes.
struct EmbeddedBlob {
  SharedBytes bytes;  // empty when the stored size was 0
  ds_string name;

  std::size_t Size() const { return bytes.size(); }
  bool HasBytes() const { return !bytes.empty(); }
  friend bool operator==(const EmbeddedBlob&, const EmbeddedBlob&) = default;
};

// A blob plus where it came from: resource `resourceId` of module `moduleName`
// (id 0 and an empty module when the file came from the author's disk).
struct EmbeddedFile : EmbeddedBlob {
  std::int32_t resourceId = 0;
  ds_string moduleName;

  friend bool operator==(const EmbeddedFile&, const EmbeddedFile&) = default;
};

}  // namespace tl
