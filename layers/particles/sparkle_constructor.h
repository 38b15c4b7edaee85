#pragma once
// DS_SparkleConstructor: twinkling points that drift slowly inside the view
// area, swell and shrink with their fade, and reappear elsewhere when they
// fade out. No fields beyond the sprite level.
//
// Stored form (after its header, version 1): the DS_BaseSpriteProp level.

#include <cstdint>
#include <memory>

#include "layers/particles/particle_system_ctrl.h"

namespace tl {

class DS_SparkleConstructor final : public DS_ParticleSystemCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_SparkleConstructor";

  DS_SparkleConstructor() = default;
  DS_SparkleConstructor(const DS_SparkleConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;
};

}  // namespace tl
