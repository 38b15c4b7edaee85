#include "layers/particles/stat_obj_constructor.h"

#include <cmath>
#include <limits>

#include "archive/item.h"
#include "layers/base/place_rect.h"
#include "layers/particles/sprite_array_obj.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

namespace {
// truncate(value) as a box edge. Size and centre come from the archive, so
// the box may lie beyond the 32-bit range: NaN gives 0 and the rest saturates.
std::int32_t TruncateToEdge(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kTwoTo31 = 2147483648.0f;
  if (value >= kTwoTo31) return std::numeric_limits<std::int32_t>::max();
  if (value < -kTwoTo31) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}
}  // namespace

DS_StatObjConstructor::DS_StatObjConstructor() : placeRotation(MatrixIdentity()) {}

void DS_StatObjConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  placeRect.ReadRaw(stream);
  rotation.ReadRaw(stream);
  if (version < 2) {
    flipV.ReadRaw(stream);
    flipH.ReadRaw(stream);
  }
  DS_BaseSpriteProp::ReadLevel(stream);
}

void DS_StatObjConstructor::ReadLevel(DS_IOF_Virtual& stream) { ReadItem(stream, ReadItemHeader(stream).version); }

void DS_StatObjConstructor::WriteLevel(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  placeRect.Write(stream);
  rotation.Write(stream);
  DS_BaseSpriteProp::WriteLevel(stream);
}

void DS_StatObjConstructor::Write(DS_IOF_Virtual& stream) const { WriteLevel(stream); }

std::unique_ptr<DS_ParticleSystemCtrl> DS_StatObjConstructor::Clone() const {
  return std::make_unique<DS_StatObjConstructor>(*this);
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateObject(ScreenContext& screen) const {
  std::unique_ptr<DS_SpriteArrayObj> object = CreateSpriteArray(screen);
  object->outlineValue = kOutlineValue;
  return object;
}

void DS_StatObjConstructor::GetViewQuad(std::array<DX_V::PT, 4>& quad) const { PlaceRectQuad(placeRect, quad); }

bool DS_StatObjConstructor::HitTest(float x, float y) const { return PlaceRectHit(placeRect, x, y); }

void DS_StatObjConstructor::InitParticle(ParticleRecord& particle) {
  // 1.
  particle.posX = static_cast<float>(placeRect.extraX.Value());
  particle.posY = static_cast<float>(placeRect.extraY.Value());
  // 2.
  SetHalfExtents(particle, static_cast<float>(size.Value()) * particle.sizeFactor * 0.5f);
  UpdateColor(particle);
  // 3. Counter-clockwise on a y-down screen is clockwise in the rotation's terms.
  placeRotation = MatrixRotationZ(-static_cast<float>(rotation.Value()) * kPi / 180.0f);
  particle.axisU = Vec3TransformNormal(Vector3{1, 0, 0}, placeRotation);
  particle.axisV = Vec3TransformNormal(Vector3{0, 1, 0}, placeRotation);
  // 4. The box of the turned picture.
  const float a = std::fabs(particle.axisU.x * particle.halfWidth) + std::fabs(particle.axisV.x * particle.halfHeight);
  const float b = std::fabs(particle.axisU.y * particle.halfWidth) + std::fabs(particle.axisV.y * particle.halfHeight);
  placeRect.left.SetValue(TruncateToEdge(particle.posX - a));
  placeRect.right.SetValue(TruncateToEdge(particle.posX + a));
  placeRect.top.SetValue(TruncateToEdge(particle.posY - b));
  placeRect.bottom.SetValue(TruncateToEdge(particle.posY + b));
}

void DS_StatObjConstructor::MoveParticle(ParticleRecord& /*particle*/) {}

}  // namespace tl
