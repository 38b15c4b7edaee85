#pragma once
// DS_GodRayConstructor: tall slanted beams of light spanning the scene's
// height. Each sways sideways, changing its sideways speed at random, and
// fades in and out; once faded out it starts again at a new place.
//
// rayAngle is the beams' slant in degrees (90 upright, 80 leaning so that a
// beam moves about 0.176 pixel left for every pixel down). The beam is a
// parallelogram: axisV = (1 ÷ tan θ, 1, 0) is not normalised, so the beam's
// vertical extent stays the scene's height. An angle beyond 360 counts as its
// remainder. A beam leans at most kMaxSlantDegrees from upright: angles of 0
// and 180 would ask for a horizontal beam as high as the scene, an unbounded
// slant.
//
// Particle fields: velX is the sideways speed, markTime the scaled time of the
// last chance of a new one.
//
// Stored form (after its header, version 1): rayAngle ReadUInt, then the
// DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"
#include "params/media_param_t.h"

namespace tl {

class DS_GodRayConstructor final : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_GodRayConstructor";
  static constexpr std::uint32_t kDefaultRayAngle = 80;
  // Scaled time between the chances of a new sideways speed.
  static constexpr float kSwayInterval = 0.25f;
  // The sideways speed is drawn from ±10 pixels per unit of scaled time.
  static constexpr float kSwayRange = 20.0f;
  static constexpr float kMaxSway = 10.0f;
  // The most a beam leans from upright, in degrees.
  static constexpr float kMaxSlantDegrees = 89.0f;

  DS_GodRayConstructor();
  DS_GodRayConstructor(const DS_GodRayConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;

  // The sideways shift per pixel down the screen, 1 ÷ tan θ.
  float Slant() const;

  MediaParamT<std::uint32_t> rayAngle;

 private:
  void SizeParticle(ParticleRecord& particle) const;
};

}  // namespace tl
