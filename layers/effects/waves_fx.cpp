/*
 * Draws parallel waves across the masked area. The constructor sets the defaults and scales. SetUp
 * binds both angle and crossMode to UpdateDirections and runs it once, so the two direction
 * vectors follow either parameter. RenderEffect passes the reversed wave direction, the cross
 * direction, frequency, amplitude and time to the effect, then draws the quad.
 */
#include "layers/effects/waves_fx.h"

#include <cmath>

#include "archive/item.h"
#include "drawing/ds_abrender.h"
#include "params/bindings.h"
#include "platform/gpu/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultSpeed = 25;  // speed 0.5
constexpr std::uint32_t kDefaultAmplitude = 50;
constexpr float kAmplitudeScale = 0.00025f;
constexpr std::uint32_t kDefaultWavelength = 50;
constexpr float kWavelengthScale = 0.0005f;
constexpr float kWavelengthOffset = 0.001f;
// Example: phase 10 gives a "time" of 0.8.
constexpr float kTimeScale = 0.08f;  // "time" per unit of phase

}  // namespace

DS_WavesFX::DS_WavesFX() : DS_FX_Constructor(kEffectId) {
  speed.SetValue(kDefaultSpeed);
  amplitude.SetScaleAndOffset(kAmplitudeScale, 0.0f);
  amplitude.SetValue(kDefaultAmplitude);
  wavelength.SetScaleAndOffset(kWavelengthScale, kWavelengthOffset);
  wavelength.SetValue(kDefaultWavelength);
  SetUp();
}

// controls_ is not copied; SetUp rebinds this object's holder and recomputes both directions from
// the copied parameters.
DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      amplitude(other.amplitude),
      wavelength(other.wavelength),
      angle(other.angle),
      crossMode(other.crossMode),
      direction(other.direction),
      crossDirection(other.crossDirection) {
  SetUp();
}

DS_WavesFX::~DS_WavesFX() = default;

void DS_WavesFX::SetUp() {
  controls_.SetOwner(*this);
  BindNotify(angle, &DS_WavesFX::UpdateDirections, controls_);
  BindNotify(crossMode, &DS_WavesFX::UpdateDirections, controls_);
  UpdateDirections();
}

void DS_WavesFX::UpdateDirections() {
  // The raw angle is taken as signed. Example: angle 90 turns by 270°, and angle 0 by 360°, which
  // is the same as no turn.
  const float theta = (360.0f - static_cast<float>(static_cast<std::int32_t>(angle.Value()))) * kPi / 180.0f;
  const Matrix turn = MatrixRotationZ(theta);
  direction = Vec3TransformNormal(Vector3{1, 0, 0}, turn);
  // Any nonzero crossMode selects (−1, 0, 0). Both vectors are turned by the same matrix.
  crossDirection = Vec3TransformNormal(crossMode.Value() == 0 ? Vector3{0, 1, 0} : Vector3{-1, 0, 0}, turn);
}

void DS_WavesFX::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  amplitude.ReadAndSet(stream);
  wavelength.ReadAndSet(stream);
  angle.ReadRaw(stream);
  crossMode.ReadRaw(stream);
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_WavesFX::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  amplitude.Write(stream);
  wavelength.Write(stream);
  angle.Write(stream);
  crossMode.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_WavesFX::Clone() const { return std::make_unique<DS_WavesFX>(*this); }

void DS_WavesFX::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  if (!effect) return;
  // The effect gets direction negated, while the cross direction is passed as it is.
  const float against[2] = {-direction.x, -direction.y};
  effect->SetFloatArray("direction", against);
  const float across[2] = {crossDirection.x, crossDirection.y};
  effect->SetFloatArray("direction_n", across);
  // The default wavelength, 50 × 0.0005 + 0.001 = 0.026, gives a frequency of about 38.5. The
  // offset keeps the divisor nonzero even for a raw value of 0.
  effect->SetFloat("frequency", 1.0f / wavelength.Derived());
  effect->SetFloat("amplitude", amplitude.Derived());
  effect->SetFloat("time", Phase() * kTimeScale);
  DrawEffectQuad(screen, scene);
}

}  // namespace tl
