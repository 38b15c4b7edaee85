/*
 * Moves each bird as a fish, then raises any slow speed. Its stored form is the bird header
 * followed by the complete fish level, which ReadLevel reads with the fish header.
 */
#include "layers/particles/bird_constructor.h"

#include <cmath>

#include "archive/item.h"

namespace tl {

void DS_BirdConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  DS_FishConstructor::ReadLevel(stream);
}

void DS_BirdConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_FishConstructor::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_BirdConstructor::Clone() const {
  return std::make_unique<DS_BirdConstructor>(*this);
}

void DS_BirdConstructor::MoveParticle(ParticleRecord& particle) {
  DS_FishConstructor::MoveParticle(particle);
  const double least = kBrisk * static_cast<double>(speedY);
  if (std::fabs(static_cast<double>(particle.velY)) < least) {
    // With speedY 50, least is 35, so a velY of −14 becomes −6 + 35 = 29; any slow velY ends up
    // positive.
    particle.velY = static_cast<float>(static_cast<double>(particle.velY) * kKept / kBrisk + least);
  }
  if (std::fabs(static_cast<double>(particle.velX)) < kBrisk * static_cast<double>(speedX)) {
    const auto slowest = static_cast<float>(kBrisk * static_cast<double>(speedX));
    // copysign keeps the direction, so a velX of +0 goes right.
    particle.velX = std::copysign(RandomRange(slowest, speedX), particle.velX);
  }
}

}  // namespace tl
