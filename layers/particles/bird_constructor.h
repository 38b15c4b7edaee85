#pragma once
// DS_BirdConstructor: a fish that keeps a brisk minimum speed. Whenever its
// vertical speed falls below 0.7 × speedY it is given v × 3 ÷ 7 + 0.7 × speedY
// (between 0.4 and 1.0 times speedY, down the screen), and a horizontal
// speed below 0.7 × speedX is redrawn between 0.7 × speedX and speedX in the
// same direction.
//
// Stored form (after its header, version 1): the DS_FishConstructor level.

#include <cstdint>
#include <memory>

#include "layers/particles/fish_constructor.h"

namespace tl {

class DS_BirdConstructor final : public DS_FishConstructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_BirdConstructor";
  // The share of the largest speed below which a bird speeds up, and what
  // is left of a slow vertical speed. Single-precision constants used in
  // double arithmetic: 0.699999988 and 0.300000012.
  static constexpr double kBrisk = static_cast<double>(0.7f);
  static constexpr double kKept = static_cast<double>(0.3f);

  DS_BirdConstructor() = default;
  DS_BirdConstructor(const DS_BirdConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  void MoveParticle(ParticleRecord& particle) override;
};

}  // namespace tl
