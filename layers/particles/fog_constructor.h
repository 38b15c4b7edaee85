#pragma once
// DS_FogConstructor: large puffs that drift slowly inside the view area,
// bounce off its edges (by their centres), pulse between fadeMin and fadeMax
// and turn a little every frame. Fog never places a puff anew.
//
// The turn is a fixed angle per frame, whatever the frame's duration, so a
// higher frame rate turns the puffs faster.
//
// Particle fields: velX and velY are the drift, family0 … family15 the puff's
// spin per frame as a row-major 4×4 matrix (a rotation about z).
//
// Stored form (after its header, version 1): driftX ReadFloat, driftY
// ReadFloat, then the DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"

namespace tl {

class DS_FogConstructor final : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_FogConstructor";
  // The spin per frame is drawn from ±kMaxSpin radians.
  static constexpr float kSpinRange = 0.008f;
  static constexpr float kMaxSpin = 0.004f;

  // Fog's own defaults: fade between 0.2 and 1.0, half transparent.
  DS_FogConstructor();
  DS_FogConstructor(const DS_FogConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;

  float driftX = 40.0f;  // the largest horizontal drift, pixels per unit of scaled time
  float driftY = 40.0f;  // the largest vertical drift
};

}  // namespace tl
