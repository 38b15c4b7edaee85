/*
 * Draws a water surface over the masked area. The constructor gives each stored UInt parameter its
 * scale, offset and default, and SetUp binds angle to UpdateDirections so that direction follows
 * it. LoadEffect fetches the bump texture before the base class loads the effect and mask.
 * AdvanceEffect moves the base clock and then recomputes the turning bump transform from the new
 * phase. RenderEffect hands the bump map, that transform, the surface values, time, two flow
 * vectors, shadows, a half vector and the tint to the effect, then draws the quad.
 */
#include "layers/effects/water_fx.h"

#include <cmath>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/screen_context.h"
#include "params/bindings.h"
#include "platform/gpu/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultZoom = 30;  // zoom 0.6
constexpr std::uint32_t kDefaultSurface = 20;
constexpr float kSurfaceScale = 0.0001f;
constexpr std::uint32_t kDefaultRippleSize = 20;
constexpr float kRippleSizeScale = 0.001f;
constexpr std::uint32_t kDefaultFlowFar = 20;
constexpr float kFlowFarScale = 0.00025f;
constexpr std::uint32_t kDefaultFlowNear = 20;
constexpr float kFlowNearScale = 0.0005f;
constexpr float kFlowNearOffset = 0.001f;
constexpr std::uint32_t kDefaultAngle = 40;
constexpr float kShadowsScale = 0.01f;
constexpr float kHighlightScale = 0.1f;
constexpr std::uint32_t kDefaultTint = 0x00FFFFFF;  // white: no tint
// Example: at phase 2 the half phase is 1, so the bump map has turned by 9 radians.
constexpr float kTurnRate = 9.0f;                   // the bump map's turn per unit of half phase
// The surface value is defined for 0 < s ≤ 2 (√k needs k = 2 ÷ s − 1 ≥ 0) and
// away from s = 1 (k − 1 divides).
constexpr float kLargestSurface = 2.0f;
// Example: s = 1 gives k = 1 and a gap of 0, which is pushed to 0.001 so that r stays finite.
constexpr float kClosestToOne = 0.001f;

}  // namespace

// Defaults, applied: surface 20 × 0.0001 = 0.002, rippleSize 0.02, flowFar 0.005, flowNear 20 ×
// 0.0005 + 0.001 = 0.011. SetUp comes last, once angle holds its default of 40.
DS_WaterFX::DS_WaterFX() : DS_FX_Constructor(kEffectId), bumpMap(FileLinkKey{kStockModule, kBumpMapId}) {
  zoom.SetValue(kDefaultZoom);
  surface.SetScaleAndOffset(kSurfaceScale, 0.0f);
  surface.SetValue(kDefaultSurface);
  rippleSize.SetScaleAndOffset(kRippleSizeScale, 0.0f);
  rippleSize.SetValue(kDefaultRippleSize);
  flowFar.SetScaleAndOffset(kFlowFarScale, 0.0f);
  flowFar.SetValue(kDefaultFlowFar);
  flowNear.SetScaleAndOffset(kFlowNearScale, kFlowNearOffset);
  flowNear.SetValue(kDefaultFlowNear);
  angle.SetValue(kDefaultAngle);
  shadows.SetScaleAndOffset(kShadowsScale, 0.0f);
  highlight.SetScaleAndOffset(kHighlightScale, 0.0f);
  tint.SetValue(kDefaultTint);
  SetUp();
}

// controls_ is not copied; SetUp binds the copy's own holder to the copy and recomputes direction
// from the copied angle.
DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      surface(other.surface),
      rippleSize(other.rippleSize),
      flowFar(other.flowFar),
      flowNear(other.flowNear),
      angle(other.angle),
      shadows(other.shadows),
      highlight(other.highlight),
      tint(other.tint),
      bumpMap(other.bumpMap),
      bumpTexture(other.bumpTexture),
      bumpTransform(other.bumpTransform),
      direction(other.direction) {
  SetUp();
}

DS_WaterFX::~DS_WaterFX() = default;

// UpdateDirections is called here directly, so direction matches angle before any notification
// arrives.
void DS_WaterFX::SetUp() {
  controls_.SetOwner(*this);
  BindNotify(angle, &DS_WaterFX::UpdateDirections, controls_);
  UpdateDirections();
}

void DS_WaterFX::UpdateDirections() {
  // The raw value is taken as signed, so 0xFFFFFFFF means −1°. The default of 40 gives θ ≈ 0.698
  // rad, and direction has x = cos 40° ≈ 0.766.
  const float theta = static_cast<float>(static_cast<std::int32_t>(angle.Value())) * kPi / 180.0f;
  direction = Vec3TransformNormal(Vector3{1, 0, 0}, MatrixRotationZ(theta));
}

std::array<float, 6> DS_WaterFX::SurfaceValues(float s) {
  // Out of the defined range: the nearest value in it.
  if (!(s > 0.0f)) s = kSurfaceScale;
  // A NaN or a non-positive s has already become 0.0001, the smallest nonzero step of the scale.
  if (s > kLargestSurface) s = kLargestSurface;
  // Example with the default s = 0.002: k = 999, gap = 998, r = (999 + 31.6) ÷ 998 ≈ 1.033, giving
  // {−0.998, −1, −0.998, 1, 1.033, 1}.
  const float k = 2.0f / s - 1.0f;
  float gap = k - 1.0f;
  if (std::fabs(gap) < kClosestToOne) gap = gap < 0.0f ? -kClosestToOne : kClosestToOne;
  const float r = (k + std::sqrt(k)) / gap;
  return {s - 1.0f, -1.0f, s - 1.0f, 1.0f, r, 1.0f};
}

// version is ignored. The order must match Write field for field, with the base level last.
void DS_WaterFX::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  surface.ReadAndSet(stream);
  rippleSize.ReadAndSet(stream);
  flowFar.ReadAndSet(stream);
  flowNear.ReadAndSet(stream);
  angle.ReadRaw(stream);
  shadows.ReadAndSet(stream);
  highlight.ReadAndSet(stream);
  tint.ReadRaw(stream);
  bumpMap.ReadRaw(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_WaterFX::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  surface.Write(stream);
  rippleSize.Write(stream);
  flowFar.Write(stream);
  flowNear.Write(stream);
  angle.Write(stream);
  shadows.Write(stream);
  highlight.Write(stream);
  tint.Write(stream);
  bumpMap.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_WaterFX::Clone() const { return std::make_unique<DS_WaterFX>(*this); }

// The reset comes first, so that with no store, or with an empty set, no texture from an earlier
// load survives. Only the set's first texture is used.
void DS_WaterFX::LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) {
  bumpTexture.reset();
  if (screen.store != nullptr) {
    const TextureSet& set = screen.store->GetTextureSet(bumpMap.Value());
    if (!set.textures.empty()) bumpTexture = set.textures.front().texture;
  }
  DS_FX_Constructor::LoadEffect(screen, std::move(maskTexture));
}

// The base clock goes first, so Phase() below is the new one. Example: rippleSize 0.02 and phase 1
// give b = 4.5, so the rows are {−0.0042, 0.0196}, {−0.0196, −0.0042}.
void DS_WaterFX::AdvanceEffect(float time) {
  DS_FX_Constructor::AdvanceEffect(time);
  const float a = rippleSize.Derived();
  const float half = Phase() * 0.5f;
  const float b = half * kTurnRate;
  bumpTransform = {a * std::cos(b), -a * std::sin(b), a * std::sin(b), a * std::cos(b)};
}

void DS_WaterFX::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  // With no effect loaded, nothing is set and nothing is drawn.
  if (!effect) return;
  // 1. and 2.
  effect->SetTexture("BumpMap", bumpTexture);
  effect->SetFloatArray("BampTrans", bumpTransform);
  // 3.
  const std::array<float, 6> values = SurfaceValues(surface.Derived());
  // The first three values form P1 and the last three form P2.
  effect->SetFloatArray("P1", std::span<const float>(values).first(3));
  effect->SetFloatArray("P2", std::span<const float>(values).last(3));
  // 4.
  effect->SetFloat("Time", 2.0f * Phase());
  // 5. and 6.
  const float near = 0.5f / flowNear.Derived();
  const float near2[2] = {-direction.x * near, -direction.y * near};
  effect->SetFloatArray("Direction1", near2);
  // flowFar is halved instead: the default 0.005 gives 0.0025.
  const float far = flowFar.Derived();
  const float far2[2] = {-direction.x * 0.5f * far, -direction.y * 0.5f * far};
  effect->SetFloatArray("Direction2", far2);
  // 7. and 8.
  effect->SetFloat("Shadows", shadows.Derived());
  // Example: a highlight of 0 gives (1, 2, 0) ÷ √5 ≈ (0.447, 0.894, 0).
  const Vector3 half = Vec3Normalize(Vector3{1.0f, 2.0f, highlight.Derived()});
  const float halfVector[3] = {half.x, half.y, half.z};
  effect->SetFloatArray("Vhalf", halfVector);
  // 9. Red is the lowest byte.
  const std::uint32_t rgb = tint.Value();
  // The default 0x00FFFFFF gives (1, 1, 1).
  const float color[3] = {static_cast<float>(rgb & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((rgb >> 16) & 0xFF) / 255.0f};
  effect->SetFloatArray("Color", color);
  // 10.
  DrawEffectQuad(screen, scene);
}

}  // namespace tl
