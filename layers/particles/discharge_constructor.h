#pragma once
// DS_DischargeConstructor: a placed picture (a static sprite) whose picture
// strip flickers: each time the strip timer fires, the strip jumps to a
// random frame other than the current one. A strip of fewer than two frames
// has no other frame and stays at frame 0.
//
// Stored form (after its header, version 1): the DS_StatObjConstructor level.

#include <cstdint>
#include <memory>

#include "layers/particles/stat_obj_constructor.h"

namespace tl {

class DS_DischargeConstructor final : public DS_StatObjConstructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_DischargeConstructor";
  // Draws before the jump takes the next frame instead. Each draw finds
  // another frame with a chance of at least one in two, so the generator's
  // own sequence never comes near it; it only keeps the loop finite.
  static constexpr int kMaxDraws = 64;

  DS_DischargeConstructor() = default;
  DS_DischargeConstructor(const DS_DischargeConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override;

  // A random strip frame other than `index`.
  std::uint32_t NextStripFrame(std::uint32_t index) const override;
};

}  // namespace tl
