#pragma once
// GlEffect: an Effect drawn by a GlDevice. A pass hands the device its
// program through GlPassHook and sets render states, textures and samplers
// through the device's ordinary calls, so Begin can save and End restore them
// like any other state.
//
// Texture parameter k (in the file's order of textures) uses texture unit k.
// Programs are kept per (vertex shader, fragment shader, fixed-function vertex
// key): techniques that share code share programs.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gpu/effect.h"
#include "platform/gpu/effect_file.h"
#include "platform/gpu/gl/ffp_key.h"
#include "platform/gpu/gl/gl_device.h"
#include "platform/gpu/gl/gl_pass_hook.h"
#include "platform/gpu/gl/gl_program.h"

namespace tl::gpu::gl {

class GlEffect final : public Effect, private GlPassHook {
 public:
  static Expected<std::shared_ptr<Effect>> Create(GlDevice& device, EffectDescription description);
  ~GlEffect() override;
  GlEffect(const GlEffect&) = delete;
  GlEffect& operator=(const GlEffect&) = delete;

  bool SetTechnique(std::string_view name) override;
  bool HasTechnique(std::string_view name) const override;
  std::string_view CurrentTechnique() const override { return description_.techniques[technique_].name; }
  void SetFloat(std::string_view name, float value) override;
  void SetFloatArray(std::string_view name, std::span<const float> values) override;
  void SetMatrix(std::string_view name, const Matrix& matrix) override;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) override;
  std::size_t GetFloatArray(std::string_view name, std::span<float> out) const override;

  int Begin() override;
  bool BeginPass(int pass) override;
  void EndPass() override;
  void End() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

 private:
  GlEffect(GlDevice& device, EffectDescription description);

  struct Value {
    std::array<float, 16> floats{};
    std::shared_ptr<Texture> texture;
    std::uint64_t version = 1;  // moves on with every change; programs upload on a difference
  };
  struct ProgramKey {
    int vertexShader = -1, fragmentShader = -1;
    FfpKey vertex{};  // all zero when the pass has its own vertex shader
    bool operator==(const ProgramKey&) const = default;
  };
  struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& key) const;
  };
  struct PassProgram {
    std::unique_ptr<GlProgram> program;
    std::vector<GLint> locations;         // per parameter; -1 when unused or a texture
    std::vector<std::uint64_t> uploaded;  // per parameter: the version it holds
  };

  Expected<Choice> Program(const StateTables& states, FvfFlags fvf, int lightCount) override;
  void UploadParameters(GlProgram& program) override;

  // The program of `key`, built on first use; `built` tells whether it was.
  Expected<PassProgram*> Find(const ProgramKey& key, bool& built);
  ProgramKey KeyFor(const EffectPass& pass, const StateTables& states, FvfFlags fvf, int lightCount) const;
  int ParameterIndex(std::string_view name) const;
  const std::shared_ptr<Texture>& TextureOrFallback(std::size_t parameter) const;
  void SetUnit(std::size_t parameter);
  const EffectPass& ActivePass() const {
    return description_.techniques[static_cast<std::size_t>(begunTechnique_)].passes[static_cast<std::size_t>(pass_)];
  }

  GlDevice& device_;
  EffectDescription description_;
  std::vector<Value> values_;  // per parameter
  std::vector<int> units_;     // per parameter: its texture unit, or -1
  int textureCount_ = 0;
  std::array<std::shared_ptr<Texture>, 3> fallbacks_;  // by EmptyTexture
  std::unordered_map<ProgramKey, PassProgram, ProgramKeyHash> programs_;
  PassProgram* current_ = nullptr;  // the program last handed to the device

  std::size_t technique_ = 0;
  int begunTechnique_ = -1;  // -1: not between Begin and End
  int pass_ = -1;            // -1: not between BeginPass and EndPass
  bool lost_ = false;

  // What Begin found, for End.
  struct Saved {
    std::vector<std::pair<RenderState, std::uint32_t>> render;
    std::array<std::shared_ptr<Texture>, kMaxEffectTextures> textures;
    std::array<std::array<std::uint32_t, kSamplerStateCount>, kMaxEffectTextures> samplers{};
  } saved_;
};

}  // namespace tl::gpu::gl
