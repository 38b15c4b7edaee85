#pragma once
// DS_GhostConstructor: a fish that fades in and out and, once faded out,
// reappears elsewhere with a new course.
//
// Stored form (after its header, version 1): the DS_FishConstructor level.

#include <cstdint>
#include <memory>

#include "layers/particles/fish_constructor.h"

namespace tl {

class DS_GhostConstructor final : public DS_FishConstructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_GhostConstructor";

  DS_GhostConstructor() = default;
  DS_GhostConstructor(const DS_GhostConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void InitParticle(ParticleRecord& particle) override;
  void MoveParticle(ParticleRecord& particle) override;
};

}  // namespace tl
