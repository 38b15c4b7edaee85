#pragma once
// DS_FlowerConstructor: a placed picture (a static sprite) that sways by up
// to swayAmplitude degrees about the middle of its bottom edge. Its phase is
// 0, so all flowers sway in step.
//
// Stored form (after its header, version 1): swayAmplitude ReadFloat, then
// the DS_StatObjConstructor level.

#include <cstdint>
#include <limits>
#include <memory>

#include "layers/particles/stat_obj_constructor.h"

namespace tl {

class DS_FlowerConstructor final : public DS_StatObjConstructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_FlowerConstructor";

  DS_FlowerConstructor() = default;
  DS_FlowerConstructor(const DS_FlowerConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void MoveParticle(ParticleRecord& particle) override;

  float swayAmplitude = 1.5f;      // degrees
  std::int32_t reservedValue = 0;  // copied, neither stored nor used

 private:
  // The slant of the last phase and amplitude: flowers share their phase, so
  // a layer of many computes it once a frame.
  float slantPhase_ = std::numeric_limits<float>::quiet_NaN();  // none yet
  float slantAmplitude_ = 0.0f;
  float slant_ = 0.0f;
};

}  // namespace tl
