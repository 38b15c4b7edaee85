#pragma once
// DS_RainConstructor: a flow preset for falling streaks that also fade, and
// come back elsewhere when they fade out. Defaults: straight down (270°) at
// 2000 pixels per unit of scaled time, no turbulence, sizes 0.5 to 1.0,
// sprites turned to the flow; a turned sprite is turned a further 270°, so
// that the height of the picture (a vertical streak) lies along the flow and
// rain falling straight down stays upright.
//
// Stored form (after its header, version 1): the DS_FlowConstructor level.

#include <cstdint>
#include <memory>

#include "layers/particles/flow_constructor.h"
#include "platform/math/types.h"

namespace tl {

class DS_RainConstructor final : public DS_FlowConstructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_RainConstructor";
  static constexpr std::uint32_t kDefaultDirection = 270;  // down
  static constexpr float kDefaultFlowSpeed = 2000.0f;

  DS_RainConstructor();
  DS_RainConstructor(const DS_RainConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;

  Matrix rainRotation{};  // about z by 3π ÷ 2
};

}  // namespace tl
