// GlDevice: the render, stage and sampler states, transforms, textures,
// lights and material; each change marks what the next draw must redo.
#include "platform/gpu/gl/gl_device.h"

#include <string>

#include "platform/gpu/gl/state_index.h"

namespace tl::gpu::gl {
namespace {

// The render states that the fixed-function program is built from.
bool ProgramState(RenderState state) {
  switch (state) {
    case RenderState::Lighting:
    case RenderState::SpecularEnable:
    case RenderState::ShadeMode:
    case RenderState::AlphaTestEnable:
    case RenderState::AlphaFunc:
    case RenderState::ColorVertex:
    case RenderState::DiffuseMaterialSource:
    case RenderState::SpecularMaterialSource:
    case RenderState::AmbientMaterialSource:
    case RenderState::EmissiveMaterialSource:
    case RenderState::LocalViewer:
    case RenderState::NormalizeNormals:
      return true;
    default:
      return false;
  }
}
}  // namespace

// An unchanged value returns before anything is marked. Program states set programDirty_, while
// Ambient, TextureFactor and AlphaRef mark the uniform group that carries them to the next draw.
void GlDevice::SetRenderStateValue(RenderState state, std::uint32_t value) {
  if (I(state) >= kRenderStateCount) {
    Misuse("SetRenderState: unknown state");
    return;
  }
  std::uint32_t& slot = states_.render[I(state)];
  if (slot == value) return;
  slot = value;
  if (ProgramState(state)) programDirty_ = true;
  switch (state) {
    case RenderState::Ambient:
      Bump(kLightingGroup);
      break;
    case RenderState::TextureFactor:
    case RenderState::AlphaRef:
      Bump(kPixelGroup);
      break;
    default:
      break;
  }
}

// Unknown states read as 0.
std::uint32_t GlDevice::GetRenderState(RenderState state) const {
  return I(state) < kRenderStateCount ? states_.render[I(state)] : 0;
}

// The six bump-environment states only mark the pixel uniform group; every other stage state marks
// the program for rebuilding.
void GlDevice::SetTextureStageStateValue(int stage, StageState state, std::uint32_t value) {
  if (stage < 0 || stage >= kMaxTextureStages || I(state) >= kStageStateCount) {
    Misuse("SetTextureStageState: stage " + std::to_string(stage) + " or its state is unknown");
    return;
  }
  std::uint32_t& slot = states_.stage[I(stage)][I(state)];
  if (slot == value) return;
  slot = value;
  switch (state) {
    case StageState::BumpEnvMat00:
    case StageState::BumpEnvMat01:
    case StageState::BumpEnvMat10:
    case StageState::BumpEnvMat11:
    case StageState::BumpEnvLScale:
    case StageState::BumpEnvLOffset:
      Bump(kPixelGroup);
      break;
    default:
      programDirty_ = true;
      break;
  }
}

// An out-of-range stage or state reads as 0 instead of failing.
std::uint32_t GlDevice::GetTextureStageState(int stage, StageState state) const {
  if (stage < 0 || stage >= kMaxTextureStages || I(state) >= kStageStateCount) return 0;
  return states_.stage[I(stage)][I(state)];
}

void GlDevice::SetSamplerStateValue(int sampler, SamplerState state, std::uint32_t value) {
  if (sampler < 0 || sampler >= kMaxTextureStages || I(state) >= kSamplerStateCount) {
    Misuse("SetSamplerState: sampler " + std::to_string(sampler) + " or its state is unknown");
    return;
  }
  std::uint32_t& slot = states_.sampler[I(sampler)][I(state)];
  if (slot == value) return;
  slot = value;
  // Clearing the cached object makes the next SamplerObject call rebuild its key from the new
  // states.
  samplerFor_[I(sampler)] = 0;
}

std::uint32_t GlDevice::GetSamplerState(int sampler, SamplerState state) const {
  if (sampler < 0 || sampler >= kMaxTextureStages || I(state) >= kSamplerStateCount) return 0;
  return states_.sampler[I(sampler)][I(state)];
}

// Transforms are not compared with the old value, so every call marks groups. View also marks
// lighting, because UploadUniforms turns light directions into camera space with it. Every type
// other than World, View and Projection counts as a texture matrix.
void GlDevice::SetTransform(TransformType type, const Matrix& matrix) {
  if (I(type) >= kTransformCount) {
    Misuse("SetTransform: unknown transform");
    return;
  }
  states_.transform[I(type)] = matrix;
  switch (type) {
    case TransformType::World:
    case TransformType::Projection:
      Bump(kTransformGroup);
      break;
    case TransformType::View:
      Bump(kTransformGroup);
      Bump(kLightingGroup);  // lights are handed over in camera space
      break;
    default:
      Bump(kTexMatrixGroup);
      break;
  }
}

Matrix GlDevice::GetTransform(TransformType type) const {
  return I(type) < kTransformCount ? states_.transform[I(type)] : Matrix{};
}

// Only GlTexture objects from this device's context are accepted; null clears the stage.
void GlDevice::SetTexture(int stage, std::shared_ptr<Texture> texture) {
  if (stage < 0 || stage >= kMaxTextureStages) {
    Misuse("SetTexture: no stage " + std::to_string(stage));
    return;
  }
  if (texture) {
    auto* gl = dynamic_cast<GlTexture*>(texture.get());
    if (!gl || &gl->Image()->Context() != context_.get()) {
      Misuse("SetTexture: the texture was made by another device");
      return;
    }
  }
  auto& slot = textures_[I(stage)];
  // The program key records only whether a stage has a texture, so swapping one texture for
  // another keeps the program.
  if ((slot == nullptr) != (texture == nullptr)) programDirty_ = true;
  slot = std::move(texture);
}

std::shared_ptr<Texture> GlDevice::GetTexture(int stage) const {
  return stage >= 0 && stage < kMaxTextureStages ? textures_[I(stage)] : nullptr;
}

// The new light is not compared with the old one, so every call rebuilds the program and resends
// the lighting group.
void GlDevice::SetLight(int index, const Light& light) {
  if (index < 0 || index >= kMaxLights) {
    Misuse("SetLight: no light " + std::to_string(index));
    return;
  }
  states_.lights[I(index)] = light;
  programDirty_ = true;  // the count of directional lights may change
  Bump(kLightingGroup);
}

Light GlDevice::GetLight(int index) const {
  // An out-of-range index gives a default Light.
  return index >= 0 && index < kMaxLights ? states_.lights[I(index)] : Light{};
}

void GlDevice::LightEnable(int index, bool enable) {
  if (index < 0 || index >= kMaxLights) {
    Misuse("LightEnable: no light " + std::to_string(index));
    return;
  }
  if (states_.lightEnabled[I(index)] == enable) return;
  states_.lightEnabled[I(index)] = enable;
  programDirty_ = true;
  Bump(kLightingGroup);
}

bool GlDevice::GetLightEnable(int index) const {
  return index >= 0 && index < kMaxLights && states_.lightEnabled[I(index)];
}

// The material feeds only the lighting uniforms, so the program is kept.
void GlDevice::SetMaterial(const Material& material) {
  states_.material = material;
  Bump(kLightingGroup);
}

// Counts lights that are both enabled and directional, the same lights UploadUniforms sends. With
// lights 0 and 2 enabled and directional, and light 1 enabled but of another type, the result is
// 2.
int GlDevice::EnabledDirectionalLights() const {
  int n = 0;
  for (int i = 0; i < kMaxLights; ++i)
    if (states_.lightEnabled[I(i)] && states_.lights[I(i)].type == LightType::Directional) ++n;
  return n;
}

}  // namespace tl::gpu::gl
