#pragma once
// DS_FlowConstructor: particles carried in one direction with a sideways
// wobble. At an edge where the view area ends inside the scene they bounce;
// where the area reaches the scene's edge (both edges of that axis) they wrap
// around to the other side at a new random place.
//
// direction is in degrees counter-clockwise on the screen (0 right, 90 up).
// Assigning it recomputes the flow rotation and the two vectors derived from
// it (a binding that also runs when the layer is made or copied); stored
// values are read without it, so a read layer's vectors are brought up to
// date when it is copied for playback.
//
// Particle fields: familyA and familyB are the horizontal and vertical
// bounce corrections, velZ the wobble in [-1, 1], markTime the scaled time of
// the last wobble change.
//
// Stored form (after its header, version 3): direction ReadUInt, turbulence
// ReadUInt, wobbleRate ReadUInt, flowSpeed ReadFloat; version 2: ReadInt,
// orientation 1 when non-zero; version 3: orientation ReadInt; then the
// DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"
#include "params/control_holder.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "platform/math/types.h"

namespace tl {

class DS_FlowConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 3;
  static constexpr char16_t kClassName[] = u"DS_FlowConstructor";
  static constexpr float kTurbulenceScale = 3.0f;   // derived turbulence = 3 × value
  static constexpr float kWobbleRateScale = 0.25f;  // wobble changes per unit of scaled time

  // Sprite orientations.
  static constexpr std::int32_t kUpright = 0;
  static constexpr std::int32_t kAlongFlow = 1;
  static constexpr std::int32_t kMirrorHorizontally = 2;
  static constexpr std::int32_t kMirrorVertically = 3;

  DS_FlowConstructor();
  DS_FlowConstructor(const DS_FlowConstructor& other);
  DS_FlowConstructor& operator=(const DS_FlowConstructor&) = delete;
  ~DS_FlowConstructor() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  // Its header, then ReadItem: the level as a derived family stores it.
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;

  MediaParamT<std::uint32_t> direction;
  MediaFloat<std::uint32_t> turbulence;
  MediaFloat<std::uint32_t> wobbleRate;
  float flowSpeed = 0.0f;  // pixels per unit of scaled time
  MediaParamT<std::int32_t> orientation;
  // Derived from direction (and flowSpeed at that time).
  Matrix flowRotation{};
  Vector4 flowVector{};
  Vector4 crossVector{};

 protected:
  // Flow sizing: half extents from size, sizeFactor and aspect, the colour,
  // and the axes for the orientation.
  void SizeParticle(ParticleRecord& particle) const;

 private:
  void OnDirectionChanged(std::uint32_t degrees);
  void SetUp();

  ControlHolder<DS_FlowConstructor> controls_;  // last: its binding goes before the parameters
};

}  // namespace tl
