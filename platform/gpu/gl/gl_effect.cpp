#include "platform/gpu/gl/gl_effect.h"

#include <algorithm>
#include <string>

#include "platform/gpu/gl/effect_shader.h"
#include "platform/gpu/gl/ffp_shader.h"
#include "platform/gpu/gl/gl_resources.h"
#include "platform/gpu/gl/state_index.h"

namespace tl::gpu::gl {
namespace {

// The sampler states a texture parameter sets on its unit.
constexpr SamplerState kEffectSamplerStates[] = {SamplerState::AddressU, SamplerState::AddressV,
                                                 SamplerState::MinFilter, SamplerState::MagFilter,
                                                 SamplerState::MipFilter};

std::uint32_t SamplerValue(const EffectSampler& sampler, SamplerState state) {
  switch (state) {
    case SamplerState::AddressU:
      return static_cast<std::uint32_t>(sampler.addressU);
    case SamplerState::AddressV:
      return static_cast<std::uint32_t>(sampler.addressV);
    case SamplerState::MinFilter:
      return static_cast<std::uint32_t>(sampler.minFilter);
    case SamplerState::MagFilter:
      return static_cast<std::uint32_t>(sampler.magFilter);
    case SamplerState::MipFilter:
      return static_cast<std::uint32_t>(sampler.mipFilter);
    default:
      break;
  }
  return 0;
}

Argb FallbackColor(EmptyTexture empty) {
  switch (empty) {
    case EmptyTexture::White:
      return 0xFFFFFFFF;
    case EmptyTexture::Black:
      return 0xFF000000;
    case EmptyTexture::Transparent:
      break;
  }
  return 0x00000000;
}

// GlProgram's message ends with the whole source; the log before it is what
// names the problem.
std::string WithoutSource(const std::string& message) {
  std::string log = message.substr(0, message.find("\n#version"));
  while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
  return log;
}

// The states of effect quads, for which every pass is built when the effect is made.
StateTables QuadStates() {
  StateTables states = DefaultStates(false);
  states.render[I(RenderState::Lighting)] = 0;
  return states;
}
constexpr FvfFlags kQuadFvf = Fvf::Xyz | Fvf::Tex1;

}  // namespace

std::size_t GlEffect::ProgramKeyHash::operator()(const ProgramKey& key) const {
  const std::size_t h = FfpKeyHash{}(key.vertex);
  return h ^ (static_cast<std::size_t>(key.vertexShader + 1) * 0x9E3779B9u) ^
         (static_cast<std::size_t>(key.fragmentShader + 1) << 20);
}

GlEffect::GlEffect(GlDevice& device, EffectDescription description)
    : device_(device), description_(std::move(description)) {
  values_.resize(description_.parameters.size());
  units_.assign(description_.parameters.size(), -1);
  for (std::size_t i = 0; i < description_.parameters.size(); ++i) {
    const EffectParameter& p = description_.parameters[i];
    values_[i].floats = p.initial;
    if (p.type == EffectParameterType::Texture) units_[i] = textureCount_++;
  }
}

Expected<std::shared_ptr<Effect>> GlEffect::Create(GlDevice& device, EffectDescription description) {
  std::shared_ptr<GlEffect> effect(new GlEffect(device, std::move(description)));
  // One texel per declared fallback.
  for (const EffectParameter& p : effect->description_.parameters) {
    if (p.type != EffectParameterType::Texture) continue;
    auto& fallback = effect->fallbacks_[I(p.sampler.empty)];
    if (fallback) continue;
    const Argb color = FallbackColor(p.sampler.empty);
    fallback = device.CreateTextureFromPixels(1, 1, 1, Format::A8R8G8B8, std::as_bytes(std::span(&color, 1)), 4);
    if (!fallback) return Error{"the device cannot make the effect's fallback textures"};
  }
  // Every pass is built for effect quads now, which also checks its GLSL.
  const StateTables quad = QuadStates();
  for (const EffectTechnique& technique : effect->description_.techniques) {
    for (std::size_t p = 0; p < technique.passes.size(); ++p) {
      bool built = false;
      auto found = effect->Find(effect->KeyFor(technique.passes[p], quad, kQuadFvf, 0), built);
      if (!found) return Error{"technique '" + technique.name + "', pass " + std::to_string(p) + ": " + found.error()};
    }
  }
  return std::shared_ptr<Effect>(std::move(effect));
}

GlEffect::~GlEffect() {
  if (begunTechnique_ >= 0) End();
}

// ---- Parameters ----

int GlEffect::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < description_.parameters.size(); ++i)
    if (description_.parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

bool GlEffect::SetTechnique(std::string_view name) {
  for (std::size_t t = 0; t < description_.techniques.size(); ++t) {
    if (description_.techniques[t].name != name) continue;
    technique_ = t;
    return true;
  }
  return false;
}

bool GlEffect::HasTechnique(std::string_view name) const {
  for (const auto& technique : description_.techniques) {
    if (technique.name == name) return true;
  }
  return false;
}

void GlEffect::SetFloat(std::string_view name, float value) { SetFloatArray(name, std::span(&value, 1)); }

void GlEffect::SetFloatArray(std::string_view name, std::span<const float> values) {
  const int index = ParameterIndex(name);
  if (index < 0) return;
  const std::size_t count = std::min(values.size(), FloatCount(description_.parameters[I(index)].type));
  if (count == 0) return;
  Value& value = values_[I(index)];
  std::copy_n(values.begin(), count, value.floats.begin());
  ++value.version;
}

void GlEffect::SetMatrix(std::string_view name, const Matrix& matrix) {
  const int index = ParameterIndex(name);
  if (index < 0 || description_.parameters[I(index)].type != EffectParameterType::Float4x4) return;
  SetFloatArray(name, std::span<const float>(&matrix.m[0][0], 16));
}

void GlEffect::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  const int index = ParameterIndex(name);
  if (index < 0 || description_.parameters[I(index)].type != EffectParameterType::Texture) return;
  if (texture) {
    auto* gl = dynamic_cast<GlTexture*>(texture.get());
    if (!gl || &gl->Image()->Context() != device_.Context().get()) {
      device_.ReportMisuse("Effect::SetTexture: the texture for '" + std::string(name) +
                           "' was made by another device");
      return;
    }
  }
  values_[I(index)].texture = std::move(texture);
  // Inside a pass the unit follows at once, so the next draw reads it.
  if (pass_ >= 0) SetUnit(I(index));
}

std::size_t GlEffect::GetFloatArray(std::string_view name, std::span<float> out) const {
  const int index = ParameterIndex(name);
  if (index < 0) return 0;
  const std::size_t count = FloatCount(description_.parameters[I(index)].type);
  std::copy_n(values_[I(index)].floats.begin(), std::min(count, out.size()), out.begin());
  return count;
}

const std::shared_ptr<Texture>& GlEffect::TextureOrFallback(std::size_t parameter) const {
  const std::shared_ptr<Texture>& texture = values_[parameter].texture;
  return texture ? texture : fallbacks_[I(description_.parameters[parameter].sampler.empty)];
}

void GlEffect::SetUnit(std::size_t parameter) {
  const int unit = units_[parameter];
  device_.SetTexture(unit, TextureOrFallback(parameter));
  for (SamplerState state : kEffectSamplerStates)
    device_.SetSamplerStateValue(unit, state, SamplerValue(description_.parameters[parameter].sampler, state));
}

// ---- Begin and End ----

int GlEffect::Begin() {
  if (begunTechnique_ >= 0) {
    device_.ReportMisuse("Effect::Begin: the effect has begun already (End first)");
    return 0;
  }
  if (lost_) return 0;
  const EffectTechnique& technique = description_.techniques[technique_];
  saved_.render.clear();
  for (const EffectPass& pass : technique.passes)
    for (const auto& entry : pass.states) {
      const auto state = entry.first;
      const bool known = std::any_of(saved_.render.begin(), saved_.render.end(),
                                     [state](const auto& saved) { return saved.first == state; });
      if (!known) saved_.render.emplace_back(state, device_.GetRenderState(state));
    }
  for (int unit = 0; unit < textureCount_; ++unit) {
    saved_.textures[I(unit)] = device_.GetTexture(unit);
    for (SamplerState state : kEffectSamplerStates)
      saved_.samplers[I(unit)][I(state)] = device_.GetSamplerState(unit, state);
  }
  begunTechnique_ = static_cast<int>(technique_);
  return static_cast<int>(technique.passes.size());
}

bool GlEffect::BeginPass(int pass) {
  if (begunTechnique_ < 0) {
    device_.ReportMisuse("Effect::BeginPass: Begin has not been called");
    return false;
  }
  if (pass_ >= 0) {
    device_.ReportMisuse("Effect::BeginPass: pass " + std::to_string(pass_) + " has not ended");
    return false;
  }
  const EffectTechnique& technique = description_.techniques[I(begunTechnique_)];
  if (pass < 0 || I(pass) >= technique.passes.size()) {
    device_.ReportMisuse("Effect::BeginPass: technique '" + technique.name + "' has no pass " + std::to_string(pass));
    return false;
  }
  for (const auto& [state, value] : technique.passes[I(pass)].states) device_.SetRenderStateValue(state, value);
  for (std::size_t p = 0; p < description_.parameters.size(); ++p)
    if (units_[p] >= 0) SetUnit(p);
  pass_ = pass;
  device_.SetPassHook(this);
  return true;
}

void GlEffect::EndPass() {
  if (pass_ < 0) {
    device_.ReportMisuse("Effect::EndPass: no pass has begun");
    return;
  }
  device_.SetPassHook(nullptr);
  pass_ = -1;
}

void GlEffect::End() {
  if (begunTechnique_ < 0) {
    device_.ReportMisuse("Effect::End: Begin has not been called");
    return;
  }
  if (pass_ >= 0) EndPass();
  for (const auto& [state, value] : saved_.render) device_.SetRenderStateValue(state, value);
  for (int unit = 0; unit < textureCount_; ++unit) {
    device_.SetTexture(unit, std::move(saved_.textures[I(unit)]));
    for (SamplerState state : kEffectSamplerStates)
      device_.SetSamplerStateValue(unit, state, saved_.samplers[I(unit)][I(state)]);
  }
  saved_.render.clear();
  begunTechnique_ = -1;
}

void GlEffect::OnLostDevice() {
  if (begunTechnique_ >= 0) End();
  lost_ = true;
}

void GlEffect::OnResetDevice() { lost_ = false; }

// ---- Programs ----

GlEffect::ProgramKey GlEffect::KeyFor(const EffectPass& pass, const StateTables& states, FvfFlags fvf,
                                      int lightCount) const {
  ProgramKey key;
  key.vertexShader = pass.vertexShader;
  key.fragmentShader = pass.fragmentShader;
  if (pass.vertexShader < 0) key.vertex = EffectVertexKey(states, fvf, lightCount);
  return key;
}

Expected<GlEffect::PassProgram*> GlEffect::Find(const ProgramKey& key, bool& built) {
  built = false;
  if (auto found = programs_.find(key); found != programs_.end()) return &found->second;

  const EffectShader& fragment = description_.shaders[I(key.fragmentShader)];
  const std::string vertexSource = key.vertexShader >= 0
                                       ? EffectVertexSource(description_, description_.shaders[I(key.vertexShader)])
                                       : FfpVertexSource(key.vertex);
  auto program = GlProgram::Build(device_.Context(), vertexSource, EffectFragmentSource(description_, fragment));
  if (!program) {
    const std::string shaders =
        "shader '" + fragment.name + "'" +
        (key.vertexShader >= 0 ? " with '" + description_.shaders[I(key.vertexShader)].name + "'" : "");
    return Error{shaders + ": " + WithoutSource(program.error())};
  }
  PassProgram pass;
  pass.program = std::move(*program);
  const GLuint name = pass.program->Name();
  device_.Context()->Cache().UseProgram(name);
  pass.locations.assign(description_.parameters.size(), -1);
  pass.uploaded.assign(description_.parameters.size(), 0);
  for (std::size_t p = 0; p < description_.parameters.size(); ++p) {
    const EffectParameter& parameter = description_.parameters[p];
    if (parameter.type == EffectParameterType::Texture) {
      const GLint sampler = glGetUniformLocation(name, parameter.sampler.name.c_str());
      if (sampler >= 0) glUniform1i(sampler, units_[p]);
    } else {
      pass.locations[p] = glGetUniformLocation(name, parameter.name.c_str());
    }
  }
  built = true;
  return &programs_.emplace(key, std::move(pass)).first->second;
}

Expected<GlPassHook::Choice> GlEffect::Program(const StateTables& states, FvfFlags fvf, int lightCount) {
  bool compiled = false;
  auto found = Find(KeyFor(ActivePass(), states, fvf, lightCount), compiled);
  if (!found) return Error{found.error()};
  current_ = *found;
  return Choice{current_->program.get(), compiled};
}

void GlEffect::UploadParameters(GlProgram& program) {
  if (!current_ || current_->program.get() != &program) return;
  for (std::size_t p = 0; p < description_.parameters.size(); ++p) {
    const GLint location = current_->locations[p];
    if (location < 0 || current_->uploaded[p] == values_[p].version) continue;
    const float* v = values_[p].floats.data();
    switch (description_.parameters[p].type) {
      case EffectParameterType::Float:
        glUniform1fv(location, 1, v);
        break;
      case EffectParameterType::Float2:
        glUniform2fv(location, 1, v);
        break;
      case EffectParameterType::Float3:
        glUniform3fv(location, 1, v);
        break;
      case EffectParameterType::Float4:
        glUniform4fv(location, 1, v);
        break;
      // Row by row as given: GLSL reads it transposed, so `M * v` is v × M.
      case EffectParameterType::Float4x4:
        glUniformMatrix4fv(location, 1, GL_FALSE, v);
        break;
      case EffectParameterType::Texture:
        break;
    }
    current_->uploaded[p] = values_[p].version;
  }
}

}  // namespace tl::gpu::gl

namespace tl::gpu {

Expected<std::shared_ptr<Effect>> CreateEffect(Device& device, std::span<const std::byte> bytes) {
  auto* gl = dynamic_cast<gl::GlDevice*>(&device);
  if (!gl) return Error{"effects are drawn by the OpenGL device only"};
  auto description = ParseEffectFile(bytes);
  if (!description) return Error{description.error()};
  return gl::GlEffect::Create(*gl, std::move(*description));
}

}  // namespace tl::gpu
