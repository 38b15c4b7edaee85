#include "layers/particles/grass_constructor.h"

#include "archive/item.h"
#include "layers/particles/sway.h"

namespace tl {

void DS_GrassConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  stream.ReadFloat(swayAmplitude);
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_GrassConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  stream.WriteFloat(swayAmplitude);
  DS_BaseSpriteProp::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_GrassConstructor::Clone() const {
  return std::make_unique<DS_GrassConstructor>(*this);
}

void DS_GrassConstructor::InitParticle(ParticleRecord& particle) {
  const ViewArea area = View();
  // 1. Standing on the bottom edge.
  particle.posX = area.x0 + RandomUnit() * (area.x1 - area.x0);
  particle.posY = area.y1 - particle.halfHeight;
  particle.velZ = particle.posX;
  // 2.
  particle.velY = RandomUnit() * kPhaseRange;
  // 3.
  particle.axisU = Vector3{RandomSign(), 0, 0};
}

void DS_GrassConstructor::MoveParticle(ParticleRecord& particle) {
  // 1. One wave period across the scene's width, measured at the blade's
  // centre. Before a scene has a size there is no wave, only the phase.
  const std::int32_t width = SceneWidth();
  const double across =
      width > 0 ? static_cast<double>(particle.posX / static_cast<float>(width)) * 2.0 * kSwayPi : 0.0;
  const double phase = static_cast<double>(scaledTime + particle.velY) + across;
  // 2. and 3.
  const double slant = SwaySlant(phase, swayAmplitude);
  // 4. The middle of the bottom edge stays at the root.
  particle.axisV = Vector3{static_cast<float>(slant), 1.0f, 0.0f};
  particle.posX =
      static_cast<float>(static_cast<double>(particle.velZ) - static_cast<double>(particle.halfHeight) * slant);
}

}  // namespace tl
