/*
 * Lightning. A dark particle waits for a chance strike, tried once every kStrikeInterval of scaled
 * time, which places it anew with a random size, position, tilt and mirroring at full fade. While
 * lit, its fade falls by kDecay per step, with chances every kFlashInterval to flash back to 1.
 * Once the fade falls below zero, the particle goes dark again.
 */
#include "layers/particles/lighting_constructor.h"

#include "archive/item.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

DS_LightingConstructor::DS_LightingConstructor() {
  // Screen blending (mode 1) and viewFlag are this layer's own defaults, set over the base's.
  blendMode.SetValue(1);
  viewFlag = true;
}

void DS_LightingConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_LightingConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_BaseSpriteProp::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_LightingConstructor::Clone() const {
  return std::make_unique<DS_LightingConstructor>(*this);
}

void DS_LightingConstructor::InitParticle(ParticleRecord& particle) {
  // 1.
  SetHalfExtents(particle, static_cast<float>(size.Value()) * particle.sizeFactor * 0.5f);
  // 2.
  const Vector3 position = RandomPointInsideView(particle);
  particle.posX = position.x;
  particle.posY = position.y;
  particle.posZ = position.z;
  // 3.
  const Matrix turn = MatrixRotationZ(RandomUnit() * kTurnRange - kMaxTurn);
  // 4.
  const float sign = RandomSign();
  particle.axisU = Vec3TransformNormal(Vector3{sign, 0, 0}, turn);
  particle.axisV = Vec3TransformNormal(Vector3{0, 1, 0}, turn);
  // 5.
  particle.fade = 0.0f;
}

void DS_LightingConstructor::MoveParticle(ParticleRecord& particle) {
  // Dark means exactly 0: InitParticle and the clamp below both set fade to 0.0.
  if (particle.fade == 0.0f) {
    // 1. Dark: a strike, perhaps.
    if (scaledTime - particle.markTime > kStrikeInterval) {
      particle.markTime = scaledTime;
      if (RandomChance()) {
        // InitParticle resets fade to 0, so the full fade must be set after it.
        InitParticle(particle);
        particle.fade = 1.0f;
      }
    }
  } else {
    // 2. Lit: dying away, perhaps flashing up again.
    particle.fade -= step * kDecay;
    if (scaledTime - particle.markTime > kFlashInterval) {
      particle.markTime = scaledTime;
      if (RandomChance()) particle.fade = 1.0f;
    }
  }
  // 3.
  if (particle.fade < 0.0f) {
    particle.fade = 0.0f;
    // The next strike waits a full kStrikeInterval after the particle goes dark.
    particle.markTime = scaledTime;
  }
  // 4.
  UpdateColor(particle);
}

}  // namespace tl
