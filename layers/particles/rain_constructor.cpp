#include "layers/particles/rain_constructor.h"

#include "archive/item.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

DS_RainConstructor::DS_RainConstructor() : rainRotation(MatrixRotationZ(3.0f * kPi / 2.0f)) {
  // The speed first: the direction's binding derives the flow vector from it.
  flowSpeed = kDefaultFlowSpeed;
  direction.SetValue(kDefaultDirection);
  turbulence.SetValue(0);
  sizeMin = 0.5f;
  sizeMax = 1.0f;
  orientation.SetValue(kAlongFlow);
}

void DS_RainConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  DS_FlowConstructor::ReadLevel(stream);
}

void DS_RainConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_FlowConstructor::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_RainConstructor::Clone() const {
  return std::make_unique<DS_RainConstructor>(*this);
}

void DS_RainConstructor::InitParticle(ParticleRecord& particle) {
  DS_FlowConstructor::InitParticle(particle);
  particle.fade = RandomUnit();
  SizeParticle(particle);
  if (orientation.Value() == kAlongFlow) {
    particle.axisU = Vec3TransformNormal(particle.axisU, rainRotation);
    particle.axisV = Vec3TransformNormal(particle.axisV, rainRotation);
  }
}

void DS_RainConstructor::MoveParticle(ParticleRecord& particle) {
  DS_FlowConstructor::MoveParticle(particle);
  // The fade cycle of sparkles; a streak that fades out starts again elsewhere.
  FadeCycle(particle);
  UpdateColor(particle);
}

}  // namespace tl
