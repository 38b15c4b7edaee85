#pragma once
// MaskArea: the part of the picture, in texture coordinates, where a mask
// lets its effect show: the box round the mask's texels whose alpha is not
// 0, grown by one texel on each side for the linear filter. An effect drawn
// over the picture ("Main") changes nothing outside it, so it need only be
// drawn there; on the processor's rasterizer that saves most of the pass.

#include <optional>

namespace tl {

namespace gpu {
class Texture;
}

struct MaskArea {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;

  bool IsEmpty() const { return !(u0 < u1) || !(v0 < v1); }
  // Grown by `reach` on every side (an effect that takes its area along),
  // within the picture.
  MaskArea Grown(float reach) const;
};

// The area of `mask`'s first level; nullopt when its texels cannot be read
// (the whole picture then counts). A mask that is clear everywhere gives an
// empty area.
std::optional<MaskArea> OpaqueArea(gpu::Texture& mask);

}  // namespace tl
