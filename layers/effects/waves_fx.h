#pragma once
// DS_WavesFX: parallel waves running in one direction across the masked area,
// pushing the picture below aside along a second direction.
//
// angle and crossMode are read without notification; a Clone (what the
// run-time object gets) works out the directions from the stored values.
//
// Stored form (after its header, version 1): amplitude, wavelength (UInt
// each, applied), angle (UInt), crossMode (Int), then the DS_FX_Constructor
// section.

#include <cstdint>
#include <memory>

#include "layers/effects/fx_constructor.h"
#include "params/control_holder.h"
#include "platform/math/types.h"

namespace tl {

class DS_WavesFX final : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_WavesFX";
  static constexpr std::int64_t kEffectId = 77;

  DS_WavesFX();
  DS_WavesFX(const DS_WavesFX& other);
  ~DS_WavesFX() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override;
  void RenderEffect(ScreenContext& screen, DS_ABRender& scene) override;

  // direction = (1, 0, 0) turned by (360 − angle)°; crossDirection = (0, 1, 0)
  // turned by it with crossMode 0, otherwise (−1, 0, 0).
  void UpdateDirections();

  UINTSclaleTo<float> amplitude;   // scale 0.00025: texture units
  UINTSclaleTo<float> wavelength;  // scale 0.0005, offset 0.001: texture units
  MediaParamT<std::uint32_t> angle;
  MediaParamT<std::int32_t> crossMode;
  Vector3 direction{};       // run-time
  Vector3 crossDirection{};  // run-time

 private:
  void SetUp();
  ControlHolder<DS_WavesFX> controls_;  // last: its bindings go before the parameters
};

}  // namespace tl
