#pragma once
// DS_StatObjConstructor: one picture at a fixed place, size and rotation,
// typically an animated picture (its frames change by the picture's own
// durations on the layer's scaled time). The base of flowers and discharges.
//
// placeRect holds the picture's centre (its two further values) and, in its
// four edges, the bounding box of the turned picture in scene pixels, which
// placing the picture brings up to date. The layer's view quad and hit test
// are those of that box, and its run-time object draws its outline.
//
// rotation is in degrees counter-clockwise on the screen (y down): 90 puts the
// picture's right edge at the top.
//
// Stored form (after its header, version 2): placeRect six ReadInt (left,
// right, top, bottom, centre x, centre y), rotation ReadUInt; version 1 then
// stores flipV and flipH (ReadInt each, into the sprite level's fields, which
// a sprite level of version 5 or later overwrites); then the
// DS_BaseSpriteProp level.

#include <array>
#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"
#include "params/media_param_t.h"
#include "params/media_rectangle.h"
#include "platform/math/types.h"

namespace tl {

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_StatObjConstructor";
  // The outline value of its run-time object.
  static constexpr std::int32_t kOutlineValue = 1;

  DS_StatObjConstructor();
  DS_StatObjConstructor(const DS_StatObjConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  // Its header, then ReadItem: the level as flowers and discharges store it.
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;
  // The sprite array, with its outline value set.
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;

  // The quad over placeRect's box instead of the view area.
  void GetViewQuad(std::array<DX_V::PT, 4>& quad) const override;
  // Inside placeRect's box, edges included.
  bool HitTest(float x, float y) const override;

  // Places the picture at placeRect's centre, turned, and stores its box.
  void InitParticle(ParticleRecord& particle) override;
  // A placed picture stays where it is.
  void MoveParticle(ParticleRecord& particle) override;

  MediaRectangle placeRect;  // the box's edges, then the centre (extraX, extraY)
  MediaParamT<std::uint32_t> rotation;
  Matrix placeRotation{};  // about z by −rotation, set when the picture is placed
};

}  // namespace tl
