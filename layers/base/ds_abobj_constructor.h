#pragma once
// DS_ABObj_Constructor: the base of every layer, the archived description of
// one thing a slide draws or plays over its scene. Playback needs only
// CreateObject; the read and write forms are each level's own.
//
// Levels: every class of a layer's chain stores its own section (item header,
// then its fields). A base level offers
//   ReadItem(stream, version)  its fields, for the version its header gave;
//   ReadLevel(stream)          its header, then ReadItem;
//   WriteLevel(stream)         its header with the current version, then its fields.
// A registered layer class reads its own section in ReadItem (the factory has
// read its header) and calls its base's ReadLevel at the fixed place.

#include <cstdint>
#include <memory>

#include "archive/ds_string.h"
#include "archive/item.h"

namespace tl {

class DS_ABObj;
struct ScreenContext;

class DS_ABObj_Constructor : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_ABObj_Constructor";

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // The run-time object for `screen` (its device, resource store and scene
  // size), owning a deep copy of this layer; null when it cannot be made.
  virtual std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const = 0;
  // Called on the layer copy of every visual object when its slide becomes current.
  virtual void OnActivate() {}

  ds_string name;  // the layer's display name; playback ignores it

 protected:
  DS_ABObj_Constructor() = default;
  DS_ABObj_Constructor(const DS_ABObj_Constructor&) = default;
  DS_ABObj_Constructor& operator=(const DS_ABObj_Constructor&) = default;
};

}  // namespace tl
