#pragma once
// DS_GrassConstructor: blades standing on the bottom edge of the view area,
// mirrored at random, swaying by up to swayAmplitude degrees in a wave that
// runs across the scene (blades one scene width apart sway in step). A blade
// leans about the middle of its bottom edge, which stays at its root.
//
// Particle fields: velZ is the blade's root x, velY its phase.
//
// Stored form (after its header, version 1): swayAmplitude ReadFloat, then
// the DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"

namespace tl {

class DS_GrassConstructor final : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_GrassConstructor";
  // The phase is drawn from 0 to π/2 (the float value).
  static constexpr float kPhaseRange = 1.5707964f;

  DS_GrassConstructor() = default;
  DS_GrassConstructor(const DS_GrassConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;

  float swayAmplitude = 3.0f;  // degrees
};

}  // namespace tl
