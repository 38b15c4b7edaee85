#pragma once
// FfpKey: the states that decide which GLSL program emulates the fixed-function
// pipeline for a draw. Two draws with equal keys share one program; the values
// that do not change the program's code (matrices, colours, the bump matrix)
// are uniforms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/gpu/device_types.h"
#include "platform/gpu/state_defaults.h"

namespace tl::gpu::gl {

struct FfpStageKey {
  std::uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
  std::uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
  std::uint8_t hasTexture = 0;      // 0: the TEXTURE argument reads (1, 1, 1, 1)
  std::uint8_t coordSource = 0;     // vertex coordinate set, or kCameraSpaceSource
  std::uint8_t transformCount = 0;  // 0: coordinates go to the sampler unchanged
  std::uint8_t projected = 0;
  friend bool operator==(const FfpStageKey&, const FfpStageKey&) = default;
};

inline constexpr std::uint8_t kCameraSpaceSource = 0x80;

// Where a lit colour of the material comes from.
enum MaterialFrom : std::uint8_t { kFromMaterial = 0, kFromVertexDiffuse = 1, kFromVertexSpecular = 2 };

struct FfpKey {
  // Vertex stage
  std::uint8_t rhw = 0, hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, texSets = 0;
  std::uint8_t lighting = 0, lightCount = 0, localViewer = 0, normalizeNormals = 0;
  std::uint8_t diffuseFrom = 0, ambientFrom = 0, specularFrom = 0, emissiveFrom = 0;
  std::uint8_t flat = 0;
  // Pixel stage
  std::uint8_t specularEnable = 0;
  std::uint8_t alphaFunc = 0;   // Compare, 0 when the alpha test is off
  std::uint8_t stageCount = 0;  // stages before the first whose colour operation is Disable
  std::array<FfpStageKey, kMaxTextureStages> stages{};
  friend bool operator==(const FfpKey&, const FfpKey&) = default;
};
static_assert(std::has_unique_object_representations_v<FfpKey>, "keys are hashed byte by byte");

struct FfpKeyHash {
  std::size_t operator()(const FfpKey& key) const;
};

// `textureBound[s]`: stage s has a texture. Lights enabled are counted in
// order; `lightCount` is how many directional lights are on.
FfpKey BuildFfpKey(const StateTables& states, FvfFlags fvf, const std::array<bool, kMaxTextureStages>& textureBound,
                   int lightCount);

}  // namespace tl::gpu::gl
