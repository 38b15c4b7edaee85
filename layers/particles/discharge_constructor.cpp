/*
 * Flickers a static sprite's strip. In storage its own header wraps the static-object level, and
 * NextStripFrame draws random frames until one differs from the current index.
 */
#include "layers/particles/discharge_constructor.h"

#include "archive/item.h"
#include "platform/crt/rand.h"

namespace tl {

void DS_DischargeConstructor::ReadItem(DS_IOF_Virtual& stream, std::uint32_t /*version*/) {
  DS_StatObjConstructor::ReadLevel(stream);
}

void DS_DischargeConstructor::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  DS_StatObjConstructor::WriteLevel(stream);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_DischargeConstructor::Clone() const {
  return std::make_unique<DS_DischargeConstructor>(*this);
}

std::uint32_t DS_DischargeConstructor::NextStripFrame(std::uint32_t index) const {
  // No other frame to jump to (and no remainder by 0).
  if (stripFrames < 2) return 0;
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    // The remainder keeps the frame in [0, stripFrames).
    const auto frame = static_cast<std::uint32_t>(Rand()) % stripFrames;
    if (frame != index) return frame;
  }
  // After kMaxDraws misses, the following frame is taken with wraparound: index 3 of 4 gives 0.
  return (index + 1) % stripFrames;
}

}  // namespace tl
