#pragma once
// DS_LightingConstructor: lightning. A dark bolt tries a strike once per unit
// of scaled time (one chance in two); a strike places the bolt's picture
// somewhere wholly inside the view area, turned by up to 22.5° either way and
// mirrored half of the time, at full brightness. A lit bolt dies away within
// 1 ÷ 6 of a unit of scaled time, and may flash up again every 0.15 units
// while it is still lit.
//
// Additive blending by default. Particle fields: fade is the brightness,
// markTime the scaled time of the last strike or flash chance.
//
// Stored form (after its header, version 1): the DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"

namespace tl {

class DS_LightingConstructor final : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_LightingConstructor";
  // Scaled time between the strike chances of a dark bolt.
  static constexpr float kStrikeInterval = 1.0f;
  // Scaled time between the flash chances of a lit one.
  static constexpr float kFlashInterval = 0.15f;
  // Brightness lost per unit of scaled time.
  static constexpr float kDecay = 6.0f;
  // The turn is drawn from ±π/8 radians (the float values of π/4 and π/8).
  static constexpr float kTurnRange = 0.7853982f;
  static constexpr float kMaxTurn = 0.3926991f;

  // Additive, and its view flag set.
  DS_LightingConstructor();
  DS_LightingConstructor(const DS_LightingConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;
};

}  // namespace tl
