#include "layers/particles/fog_constructor.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "archive/item.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

namespace {
// (v.x, v.y, v.z, 0) × the row-major matrix m: rotation only.
Vector3 TransformNormal(const Vector3& v, const std::array<float, 16>& m) {
  return Vector3{v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                 v.x * m[2] + v.y * m[6] + v.z * m[10]};
}
}  // namespace

DS_FogConstructor::DS_FogConstructor() {
  fadeMin = 0.2f;
  fadeMax = 1.0f;
  transparency.SetValue(50);
}

void DS_FogConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  stream.ReadFloat(driftX);
  stream.ReadFloat(driftY);
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_FogConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  stream.WriteFloat(driftX);
  stream.WriteFloat(driftY);
  DS_BaseSpriteProp::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_FogConstructor::Clone() const {
  return std::make_unique<DS_FogConstructor>(*this);
}

void DS_FogConstructor::InitParticle(ParticleRecord& particle) {
  // 1.
  const Vector3 position = RandomPointInView();
  particle.posX = position.x;
  particle.posY = position.y;
  particle.posZ = position.z;
  // 2.
  particle.velX = -driftX + RandomUnit() * 2.0f * driftX;
  particle.velY = -driftY + RandomUnit() * 2.0f * driftY;
  // 3.
  particle.fade = RandomUnit();
  // 4.
  const Matrix spin = MatrixRotationZ(RandomUnit() * kSpinRange - kMaxSpin);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      particle.family[static_cast<std::size_t>(row * 4 + column)] = spin.m[row][column];
    }
  }
}

void DS_FogConstructor::MoveParticle(ParticleRecord& particle) {
  const ViewArea area = View();
  // 1.
  particle.posX += step * particle.velX;
  particle.posY += step * particle.velY;
  // 2. The pulse turns at both bounds; nothing is placed anew.
  particle.fade += step * particle.fadeVelocity;
  if (particle.fade < fadeMin) {
    particle.fade = fadeMin;
    particle.fadeVelocity = -particle.fadeVelocity;
  } else if (particle.fade > fadeMax) {
    particle.fade = fadeMax;
    particle.fadeVelocity = -particle.fadeVelocity;
  }
  // 3. The centre bounces inside the area.
  if (particle.posY > area.y1) particle.velY = -std::fabs(particle.velY);
  if (particle.posY < area.y0) particle.velY = std::fabs(particle.velY);
  if (particle.posX < area.x0) particle.velX = std::fabs(particle.velX);
  if (particle.posX > area.x1) particle.velX = -std::fabs(particle.velX);
  // 4. Once per frame, however long the frame was. A float rotation is not
  // exactly one: repeated for hours it would grow or shrink the puff (a
  // quarter in two days at 60 frames a second), so the axes are kept unit.
  particle.axisU = Vec3Normalize(TransformNormal(particle.axisU, particle.family));
  particle.axisV = Vec3Normalize(TransformNormal(particle.axisV, particle.family));
  // 5.
  UpdateColor(particle);
}

}  // namespace tl
