#include "platform/gpu/gl/effect_shader.h"

namespace tl::gpu::gl {
namespace {

const char* GlslType(EffectParameterType type) {
  switch (type) {
    case EffectParameterType::Float:
      return "float";
    case EffectParameterType::Float2:
      return "vec2";
    case EffectParameterType::Float3:
      return "vec3";
    case EffectParameterType::Float4:
      return "vec4";
    case EffectParameterType::Float4x4:
      return "mat4";
    case EffectParameterType::Texture:
      break;
  }
  return "sampler2D";
}

std::string Declarations(const EffectDescription& effect) {
  std::string s;
  for (const EffectParameter& p : effect.parameters) {
    const std::string& name = p.type == EffectParameterType::Texture ? p.sampler.name : p.name;
    s += "uniform " + std::string(GlslType(p.type)) + " " + name + ";\n";
  }
  return s;
}

std::string Varyings(const char* direction) {
  std::string s;
  for (const char* name : {"vDiffuse", "vSpecular"}) s += std::string(direction) + " vec4 " + name + ";\n";
  for (int t = 0; t < kMaxTextureStages; ++t) s += std::string(direction) + " vec4 vTex" + std::to_string(t) + ";\n";
  return s;
}

// Compiler messages then give the line of the effect file.
std::string LineDirective(const EffectShader& shader) { return "#line " + std::to_string(shader.firstLine) + "\n"; }

}  // namespace

std::string EffectVertexSource(const EffectDescription& effect, const EffectShader& shader) {
  std::string s = "#version 330 core\n";
  s += "layout(location = 0) in vec4 aPosition;\n"
       "layout(location = 1) in vec3 aNormal;\n"
       "layout(location = 2) in vec4 aDiffuse;\n"
       "layout(location = 3) in vec4 aSpecular;\n"
       "layout(location = 4) in vec2 aTex0;\n"
       "layout(location = 5) in vec2 aTex1;\n"
       "uniform vec4 uScreen;\n";
  s += Declarations(effect) + Varyings("out");
  // The code's main runs first; the real one turns its clip space into GL's
  // (y negated, z from [0, w] to [-w, w], the pixel-centre shift).
  s += "#define main tlPassMain\n" + LineDirective(shader) + shader.code;
  s += "\n#undef main\n"
       "void main() {\n"
       "  tlPassMain();\n"
       "  vec4 clip = gl_Position;\n"
       "  gl_Position = vec4(clip.x + uScreen.z * clip.w, -clip.y + uScreen.w * clip.w, 2.0 * clip.z - clip.w, "
       "clip.w);\n"
       "}\n";
  return s;
}

std::string EffectFragmentSource(const EffectDescription& effect, const EffectShader& shader) {
  std::string s = "#version 330 core\n";
  s += Declarations(effect) + Varyings("in") + "out vec4 fragColor;\n";
  s += LineDirective(shader) + shader.code;
  return s;
}

FfpKey EffectVertexKey(const StateTables& states, FvfFlags fvf, int lightCount) {
  // No stage may stop the coordinate outputs: every stage "runs" and has a texture.
  StateTables running = states;
  for (auto& stage : running.stage)
    stage[static_cast<std::size_t>(StageState::ColorOp)] = static_cast<std::uint32_t>(TextureOp::SelectArg1);
  std::array<bool, kMaxTextureStages> bound{};
  bound.fill(true);
  FfpKey key = BuildFfpKey(running, fvf, bound, lightCount);
  // The pixel stage is the effect's; the stage outputs are plain (not flat) to
  // match the effect's fragment inputs.
  key.flat = 0;
  key.specularEnable = 0;
  key.alphaFunc = 0;
  for (FfpStageKey& stage : key.stages) {
    stage.colorOp = stage.colorArg1 = stage.colorArg2 = 0;
    stage.alphaOp = stage.alphaArg1 = stage.alphaArg2 = 0;
  }
  return key;
}

}  // namespace tl::gpu::gl
