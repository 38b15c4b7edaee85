#pragma once
// The effect file: our own text format for an effect's parameters, textures,
// GLSL code and techniques (docs/device.md, "Effects", shows a whole file).
// ParseEffectFile checks everything but the GLSL, which only a device can
// compile; CreateEffect (effect.h) does both.
//
// Effect files come from projects and resource packs, so the parser treats
// them as untrusted: sizes and counts are bounded below, and a bad file gives
// an error naming the line and the problem.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/expected.h"
#include "platform/gpu/device_types.h"

namespace tl::gpu {

inline constexpr std::size_t kMaxEffectFileBytes = 256 * 1024;
inline constexpr std::size_t kMaxEffectNameLength = 64;
inline constexpr std::size_t kMaxEffectParameters = 64;
inline constexpr std::size_t kMaxEffectTextures = kMaxTextureStages;  // one texture unit each
inline constexpr std::size_t kMaxEffectShaders = 32;
inline constexpr std::size_t kMaxEffectTechniques = 32;
inline constexpr std::size_t kMaxEffectPasses = 8;  // per technique

enum class EffectParameterType : std::uint8_t { Float, Float2, Float3, Float4, Float4x4, Texture };

// Floats a numeric parameter holds (0 for a texture).
std::size_t FloatCount(EffectParameterType type);

// What a texture parameter reads while no texture is set.
enum class EmptyTexture : std::uint8_t { White, Black, Transparent };

struct EffectSampler {
  std::string name;  // the GLSL sampler2D the code reads the texture through
  TextureFilter minFilter = TextureFilter::Point;
  TextureFilter magFilter = TextureFilter::Point;
  TextureFilter mipFilter = TextureFilter::None;
  TextureAddress addressU = TextureAddress::Wrap;
  TextureAddress addressV = TextureAddress::Wrap;
  EmptyTexture empty = EmptyTexture::Transparent;
};

struct EffectParameter {
  std::string name;
  EffectParameterType type = EffectParameterType::Float;
  std::array<float, 16> initial{};  // numeric parameters; a matrix row by row
  EffectSampler sampler;            // texture parameters
};

enum class ShaderStage : std::uint8_t { Vertex, Fragment };

struct EffectShader {
  std::string name;
  ShaderStage stage = ShaderStage::Fragment;
  std::string code;
  int firstLine = 1;  // line of the file where the code starts, for compiler messages
};

struct EffectPass {
  std::string name;  // may be empty
  // Render states the pass sets, in file order; each state at most once.
  std::vector<std::pair<RenderState, std::uint32_t>> states;
  int vertexShader = -1;  // index into shaders; -1: the fixed-function vertex stage
  int fragmentShader = -1;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
};

struct EffectDescription {
  std::vector<EffectParameter> parameters;  // texture units follow the order of the textures here
  std::vector<EffectShader> shaders;
  std::vector<EffectTechnique> techniques;  // the first is current when the effect is made
};

Expected<EffectDescription> ParseEffectFile(std::span<const std::byte> bytes);

}  // namespace tl::gpu
