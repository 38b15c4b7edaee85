/*
 * Moves free-swimming sprites. InitParticle draws a random velocity and a place in the view, then
 * SizeParticle sets the extents, the colour and the mirroring. MoveParticle steps the position and
 * turns at the edges, keeping halfWidth's sign matched to velX, and now and then redraws the
 * course. Storage wraps speedX, speedY and the sprite level in the fish header, and ReadLevel
 * reads that header first so derived classes can nest this level.
 */
#include "layers/particles/fish_constructor.h"

#include <cmath>

#include "archive/item.h"

namespace tl {

void DS_FishConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  stream.ReadFloat(speedX);
  stream.ReadFloat(speedY);
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_FishConstructor::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_FishConstructor::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  stream.WriteFloat(speedX);
  stream.WriteFloat(speedY);
  DS_BaseSpriteProp::WriteLevel(stream);
}

void DS_FishConstructor::Write(DS_IOF_Virtual& stream) const { WriteLevel(stream); }

std::unique_ptr<DS_ParticleSystemCtrl> DS_FishConstructor::Clone() const {
  return std::make_unique<DS_FishConstructor>(*this);
}

void DS_FishConstructor::SizeParticle(ParticleRecord& particle) const {
  SetHalfExtents(particle, static_cast<float>(size.Value()) * particle.sizeFactor * 0.5f);
  UpdateColor(particle);
  // Mirroring follows the sign of velX at sizing time; a velX of 0 faces right.
  if (particle.velX < 0.0f) particle.halfWidth = -particle.halfWidth;
}

void DS_FishConstructor::InitParticle(ParticleRecord& particle) {
  // 1.
  particle.velX = -speedX + RandomUnit() * 2.0f * speedX;
  particle.velY = -speedY + RandomUnit() * 2.0f * speedY;
  // 2.
  const Vector3 position = RandomPointInView();
  particle.posX = position.x;
  particle.posY = position.y;
  particle.posZ = position.z;
  particle.familyA = 0.0f;
  particle.familyB = 0.0f;
  particle.familyC = 0.0f;
  particle.velZ = 0.0f;
  // 3.
  SizeParticle(particle);
}

void DS_FishConstructor::MoveParticle(ParticleRecord& particle) {
  // 1.
  particle.posX += step * particle.velX;
  particle.posY += step * particle.velY;
  // 2. Only once wholly outside, so that a fish leaves before it turns.
  if (IsLeftOfView(particle)) {
    // fabs sets the direction and the facing together, so the sprite never swims backwards.
    particle.velX = std::fabs(particle.velX);
    particle.halfWidth = std::fabs(particle.halfWidth);
  } else if (IsRightOfView(particle)) {
    particle.velX = -std::fabs(particle.velX);
    particle.halfWidth = -std::fabs(particle.halfWidth);
  }
  // 3. As soon as the top or bottom edge is out.
  if (CrossesTop(particle)) {
    particle.velY = std::fabs(particle.velY);
  } else if (CrossesBottom(particle)) {
    particle.velY = -std::fabs(particle.velY);
  }
  // 4. Real time: the course changes even while the layer stands still.
  if (lastTime - particle.markTime > kCourseInterval) {
    particle.markTime = lastTime;
    if (RandomChance()) {
      // The horizontal direction, and with it the mirroring, stays.
      particle.velX = std::copysign(RandomRange(-speedX, speedX), particle.velX);
      particle.velY = RandomRange(-speedY, speedY);
      particle.velZ = 0.0f;
    }
  }
}

}  // namespace tl
