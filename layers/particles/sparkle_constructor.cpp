/*
 * Places each sparkle at a random point in the view with a small random drift and a random fade.
 * Each frame it drifts the sparkle, runs the shared fade cycle, recolours it and resizes it from
 * its fade.
 */
#include "layers/particles/sparkle_constructor.h"

#include "archive/item.h"

namespace tl {

void DS_SparkleConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_SparkleConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_BaseSpriteProp::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_SparkleConstructor::Clone() const {
  return std::make_unique<DS_SparkleConstructor>(*this);
}

void DS_SparkleConstructor::InitParticle(ParticleRecord& particle) {
  // 1.
  particle.velX = RandomUnit() * 50.0f - 25.0f;
  particle.velY = RandomUnit() * 50.0f - 25.0f;
  particle.velZ = 0.0f;
  particle.familyA = 0.0f;
  particle.familyB = 0.0f;
  particle.familyC = 0.0f;
  // 2.
  const Vector3 position = RandomPointInView();
  particle.posX = position.x;
  particle.posY = position.y;
  particle.posZ = position.z;
  // 3.
  particle.fade = RandomUnit();
}

void DS_SparkleConstructor::MoveParticle(ParticleRecord& particle) {
  // 1.
  particle.posX += step * particle.velX;
  // Only x and y move; velZ is set to 0 and never used here.
  particle.posY += step * particle.velY;
  // 2. and 3.
  FadeCycle(particle);
  // 4.
  UpdateColor(particle);
  // 5. The twinkle: d at full fade, d ÷ 2 at none, whatever the picture's aspect.
  const float d = static_cast<float>(size.Value()) * particle.sizeFactor * 0.5f;
  const float q = d * 0.5f;
  // Example: d = 20 at fade 1 gives halfWidth 20 and halfHeight 20; at fade 0, both are 10. These
  // extents replace those set at creation every frame.
  particle.halfWidth = q * (1.0f + particle.fade);
  particle.halfHeight = 0.5f * particle.fade * particle.halfWidth + 0.5f * d;
}

}  // namespace tl
