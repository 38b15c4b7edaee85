#include "layers/particles/god_ray_constructor.h"

#include <algorithm>
#include <cmath>

#include "archive/item.h"
#include "platform/math/matrix.h"

namespace tl {

DS_GodRayConstructor::DS_GodRayConstructor() { rayAngle.SetValue(kDefaultRayAngle); }

void DS_GodRayConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  rayAngle.ReadRaw(stream);
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_GodRayConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  rayAngle.Write(stream);
  DS_BaseSpriteProp::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_GodRayConstructor::Clone() const {
  return std::make_unique<DS_GodRayConstructor>(*this);
}

float DS_GodRayConstructor::Slant() const {
  // θ = 180 − angle below 180, 360 − angle from there: the angle between the
  // beam and the screen's x axis, in (0, 180]. The remainder keeps an angle
  // beyond 360 from wrapping the unsigned difference; tan θ is the same.
  const std::uint32_t angle = rayAngle.Value() % 360;
  const std::uint32_t theta = angle < 180 ? 180 - angle : 360 - angle;
  // 180 (a horizontal beam) leans as far as a beam may instead.
  const float limited = std::clamp(static_cast<float>(theta), 90.0f - kMaxSlantDegrees, 90.0f + kMaxSlantDegrees);
  return 1.0f / std::tan(DegreesToRadians(limited));
}

void DS_GodRayConstructor::SizeParticle(ParticleRecord& particle) const {
  particle.halfWidth = static_cast<float>(size.Value()) * 0.5f;
  particle.halfHeight = static_cast<float>(SceneHeight()) * 0.5f;
  particle.axisV = Vector3{Slant(), 1.0f, 0.0f};
}

void DS_GodRayConstructor::InitParticle(ParticleRecord& particle) {
  const ViewArea area = View();
  // 1.
  particle.posX = area.x0 + RandomUnit() * (area.x1 - area.x0);
  // 2.
  particle.velX = RandomUnit() * kSwayRange - kMaxSway;
  particle.velY = 0.0f;
  particle.velZ = 0.0f;
  particle.familyA = 0.0f;
  particle.familyB = 0.0f;
  particle.familyC = 0.0f;
  particle.posZ = 0.0f;
  // 3. Half the area's height from the top of the scene, not the area's middle.
  particle.posY = (area.y1 - area.y0) * 0.5f;
  // 4.
  SizeParticle(particle);
  // 5.
  particle.fade = RandomUnit();
}

void DS_GodRayConstructor::MoveParticle(ParticleRecord& particle) {
  // 1.
  if (scaledTime - particle.markTime > kSwayInterval) {
    particle.markTime = scaledTime;
    if (RandomChance()) {
      particle.velX = RandomUnit() * kSwayRange - kMaxSway;
      particle.velY = 0.0f;
      particle.velZ = 0.0f;
    }
  }
  // 2.
  particle.posX += step * particle.velX;
  particle.posY += step * particle.velY;
  // 3. Faded out: a new beam elsewhere.
  FadeCycle(particle);
  // 4.
  UpdateColor(particle);
}

}  // namespace tl
