#pragma once
// DS_ABObj_Constructor: the base of every layer, the archived description of
// one thing a slide draws or plays over its scene. Playback needs only
// CreateObject; the read and write forms are each level's own.

#include <cstdint>
#include <memory>

#include "archive/ds_string.h"
#include "archive/item.h"

namespace tl {

class DS_ABObj;

class DS_ABObj_Constructor : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 1;

  // Reads this level: its item header, then its fields.
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // The run-time object, owning a deep copy of this layer; null when it
  // cannot be made.
  virtual std::unique_ptr<DS_ABObj> CreateObject() const = 0;
  virtual void MakeUnique() {}
  // Called on the layer copy of every visual object when its slide becomes current.
  virtual void OnActivate() {}

  ds_string name;  // the layer's display name; playback ignores it

 protected:
  DS_ABObj_Constructor() = default;
  DS_ABObj_Constructor(const DS_ABObj_Constructor&) = default;
  DS_ABObj_Constructor& operator=(const DS_ABObj_Constructor&) = default;
};

}  // namespace tl
