/*
 * Sways a placed static sprite about the middle of its bottom edge. MoveParticle gets one slant
 * from the scaled time and swayAmplitude through SwaySlant, caches it, and applies it to each
 * particle's vertical axis and position. The stored form is swayAmplitude, then the
 * DS_StatObjConstructor level, read and written in the same order.
 */
#include "layers/particles/flower_constructor.h"

#include "archive/item.h"
#include "layers/particles/sway.h"
#include "platform/math/vector.h"

namespace tl {

void DS_FlowerConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  stream.ReadFloat(swayAmplitude);
  DS_StatObjConstructor::ReadLevel(stream);
}

void DS_FlowerConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  stream.WriteFloat(swayAmplitude);
  DS_StatObjConstructor::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_FlowerConstructor::Clone() const {
  return std::make_unique<DS_FlowerConstructor>(*this);
}

void DS_FlowerConstructor::MoveParticle(ParticleRecord& particle) {
  // 1. velY stays 0: every flower has the same phase.
  const float phase = scaledTime + particle.velY;
  // slantPhase_ starts as NaN, which compares unequal to every float, so the first call always
  // computes the slant; later calls recompute only when the phase or the amplitude changes.
  if (phase != slantPhase_ || swayAmplitude != slantAmplitude_) {
    slantPhase_ = phase;
    slantAmplitude_ = swayAmplitude;
    slant_ = static_cast<float>(SwaySlant(static_cast<double>(phase), swayAmplitude));
  }
  const float k = slant_;
  // 2.
  particle.axisV = Vec3TransformNormal(Vector3{k, 1.0f, 0.0f}, placeRotation);
  // 3. The middle of the bottom edge stays where it was placed.
  const auto centreX = static_cast<float>(placeRect.extraX.Value());
  const auto centreY = static_cast<float>(placeRect.extraY.Value());
  // The particle is shifted against the lean. With k 0.1, halfHeight 50 and axisU (1, 0), posX
  // ends 5 left of the extraX centre.
  particle.posX = centreX - particle.axisU.x * particle.halfHeight * k;
  particle.posY = centreY - particle.axisU.y * particle.halfHeight * k;
}

}  // namespace tl
