/*
 * A fish that fades. InitParticle runs the fish set-up and then draws a random fade. MoveParticle
 * moves the ghost as a fish, then runs FadeCycle and UpdateColor.
 */
#include "layers/particles/ghost_constructor.h"

#include "archive/item.h"

namespace tl {

void DS_GhostConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  DS_FishConstructor::ReadLevel(stream);
}

void DS_GhostConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_FishConstructor::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_GhostConstructor::Clone() const {
  return std::make_unique<DS_GhostConstructor>(*this);
}

void DS_GhostConstructor::InitParticle(ParticleRecord& particle) {
  DS_FishConstructor::InitParticle(particle);
  // Set after the fish set-up, so each ghost starts at a random point from 0 to 1 in its fade.
  particle.fade = RandomUnit();
}

void DS_GhostConstructor::MoveParticle(ParticleRecord& particle) {
  DS_FishConstructor::MoveParticle(particle);
  // Faded out: placed anew by the ghost's own InitParticle.
  FadeCycle(particle);
  UpdateColor(particle);
}

}  // namespace tl
