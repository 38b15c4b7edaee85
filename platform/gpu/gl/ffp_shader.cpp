#include "platform/gpu/gl/ffp_shader.h"

#include <string_view>

namespace tl::gpu::gl {
namespace {

std::string N(int value) { return std::to_string(value); }

bool Sampled(const FfpStageKey& stage) { return stage.hasTexture != 0; }

// The source of a vertex coordinate set, expanded to four components.
std::string CoordinateSource(const FfpKey& key, const FfpStageKey& stage) {
  if (stage.coordSource == kCameraSpaceSource) return "vec4(eye.xyz, 1.0)";
  if (stage.coordSource < key.texSets) return "vec4(aTex" + N(stage.coordSource) + ", 1.0, 0.0)";
  return "vec4(0.0, 0.0, 1.0, 0.0)";
}

std::string MaterialColor(std::uint8_t from, const char* uniform) {
  switch (from) {
    case kFromVertexDiffuse:
      return "aDiffuse";
    case kFromVertexSpecular:
      return "aSpecular";
    default:
      return uniform;
  }
}

void AppendLighting(const FfpKey& key, std::string& s) {
  s += "  vec3 normal = " + std::string(key.hasNormal ? "uNormalMatrix * aNormal" : "vec3(0.0)") + ";\n";
  if (key.normalizeNormals) s += "  if (dot(normal, normal) > 0.0) normal = normalize(normal);\n";
  s += "  vec4 matDiffuse = " + MaterialColor(key.diffuseFrom, "uMatDiffuse") + ";\n";
  s += "  vec4 matAmbient = " + MaterialColor(key.ambientFrom, "uMatAmbient") + ";\n";
  s += "  vec4 matSpecular = " + MaterialColor(key.specularFrom, "uMatSpecular") + ";\n";
  s += "  vec4 matEmissive = " + MaterialColor(key.emissiveFrom, "uMatEmissive") + ";\n";
  s += "  vec3 ambient = uGlobalAmbient.rgb;\n  vec3 diffuse = vec3(0.0);\n  vec3 specular = vec3(0.0);\n";
  // The direction to the viewer for specular half-vectors.
  s += key.localViewer
           ? "  vec3 toViewer = -eye.xyz;\n  if (dot(toViewer, toViewer) > 0.0) toViewer = normalize(toViewer);\n"
           : "  vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
  s += "  for (int i = 0; i < " + N(key.lightCount) + "; ++i) {\n";
  s += "    ambient += uLightAmbient[i].rgb;\n";
  s += "    float nDotL = dot(normal, uLightDir[i]);\n";
  s += "    if (nDotL > 0.0) {\n";
  s += "      diffuse += uLightDiffuse[i].rgb * nDotL;\n";
  s += "      vec3 halfway = normalize(toViewer + uLightDir[i]);\n";
  s += "      float nDotH = max(dot(normal, halfway), 0.0);\n";
  s += "      specular += uLightSpecular[i].rgb * (uMatPower > 0.0 ? pow(nDotH, uMatPower) : 1.0);\n";
  s += "    }\n  }\n";
  s += "  vDiffuse = clamp(vec4(matAmbient.rgb * ambient + matDiffuse.rgb * diffuse + matEmissive.rgb, matDiffuse.a), "
       "0.0, 1.0);\n";
  s += "  vSpecular = clamp(vec4(matSpecular.rgb * specular, matSpecular.a), 0.0, 1.0);\n";
}

std::string ArgExpression(std::uint8_t arg, int stage) {
  std::string e;
  switch (arg & TextureArg::SourceMask) {
    case TextureArg::Diffuse:
      e = "vDiffuse";
      break;
    case TextureArg::Current:
      e = "cur";
      break;
    case TextureArg::Texture:
      e = "tex" + N(stage);
      break;
    case TextureArg::TFactor:
      e = "uTFactor";
      break;
    case TextureArg::Specular:
      e = "vSpecular";
      break;
    default:
      e = "cur";
      break;  // unknown sources read the current colour
  }
  if (arg & TextureArg::AlphaReplicate) e = "vec4(" + e + ".a)";
  if (arg & TextureArg::Complement) e = "(vec4(1.0) - " + e + ")";
  return e;
}

std::string OpExpression(std::uint8_t op, const std::string& a1, const std::string& a2, int stage) {
  switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1:
      return a1;
    case TextureOp::SelectArg2:
      return a2;
    case TextureOp::Modulate:
      return a1 + " * " + a2;
    case TextureOp::Modulate2x:
      return a1 + " * " + a2 + " * 2.0";
    case TextureOp::Modulate4x:
      return a1 + " * " + a2 + " * 4.0";
    case TextureOp::Add:
      return a1 + " + " + a2;
    case TextureOp::AddSigned:
      return a1 + " + " + a2 + " - vec4(0.5)";
    case TextureOp::AddSigned2x:
      return "(" + a1 + " + " + a2 + " - vec4(0.5)) * 2.0";
    case TextureOp::Subtract:
      return a1 + " - " + a2;
    case TextureOp::AddSmooth:
      return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case TextureOp::BlendDiffuseAlpha:
      return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case TextureOp::BlendTextureAlpha:
      return "mix(" + a2 + ", " + a1 + ", tex" + N(stage) + ".a)";
    case TextureOp::BlendFactorAlpha:
      return "mix(" + a2 + ", " + a1 + ", uTFactor.a)";
    case TextureOp::BlendCurrentAlpha:
      return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case TextureOp::DotProduct3:
      return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
    case TextureOp::Disable:
    case TextureOp::BumpEnvMap:
      break;
  }
  return "cur";  // an operation we do not know leaves the colour as it was
}

const char* CompareExpression(std::uint8_t func) {
  switch (static_cast<Compare>(func)) {
    case Compare::Never:
      return "false";
    case Compare::Less:
      return "alpha < ref";
    case Compare::Equal:
      return "alpha == ref";
    case Compare::LessEqual:
      return "alpha <= ref";
    case Compare::Greater:
      return "alpha > ref";
    case Compare::NotEqual:
      return "alpha != ref";
    case Compare::GreaterEqual:
      return "alpha >= ref";
    case Compare::Always:
      break;
  }
  return "true";
}

}  // namespace

std::string FfpVertexSource(const FfpKey& key) {
  std::string s = "#version 330 core\n";
  s += "layout(location = 0) in vec4 aPosition;\n"
       "layout(location = 1) in vec3 aNormal;\n"
       "layout(location = 2) in vec4 aDiffuse;\n"
       "layout(location = 3) in vec4 aSpecular;\n";
  for (int t = 0; t < key.texSets; ++t) s += "layout(location = " + N(4 + t) + ") in vec2 aTex" + N(t) + ";\n";
  s += "uniform mat4 uWorldView;\nuniform mat4 uProjection;\nuniform mat3 uNormalMatrix;\n"
       "uniform vec4 uScreen;\nuniform mat4 uTexMatrix[" +
       N(kMaxTextureStages) + "];\n";
  if (key.lighting) {
    s += "uniform vec4 uGlobalAmbient;\nuniform vec4 uMatDiffuse;\nuniform vec4 uMatAmbient;\n"
         "uniform vec4 uMatSpecular;\nuniform vec4 uMatEmissive;\nuniform float uMatPower;\n";
    const std::string n = N(kMaxLights);
    s += "uniform vec3 uLightDir[" + n + "];\nuniform vec4 uLightDiffuse[" + n +
         "];\n"
         "uniform vec4 uLightSpecular[" +
         n + "];\nuniform vec4 uLightAmbient[" + n + "];\n";
  }
  const std::string interpolation = key.flat ? "flat " : "";
  s += interpolation + "out vec4 vDiffuse;\n" + interpolation + "out vec4 vSpecular;\n";
  for (int st = 0; st < key.stageCount; ++st)
    if (Sampled(key.stages[static_cast<std::size_t>(st)])) s += "out vec4 vTex" + N(st) + ";\n";

  s += "void main() {\n";
  if (key.rhw) {
    // Pixels of the render target; uScreen = (2 / width, 2 / height, shift in the same units).
    s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = aPosition.xy * uScreen.xy + uScreen.zw - 1.0;\n"
         "  gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
         "  vec4 eye = vec4(aPosition.xyz, 1.0);\n";
  } else {
    s += "  vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n"
         "  vec4 clip = uProjection * eye;\n"
         "  gl_Position = vec4(clip.x + uScreen.z * clip.w, -clip.y + uScreen.w * clip.w, 2.0 * clip.z - clip.w, "
         "clip.w);\n";
  }
  if (key.lighting) {
    AppendLighting(key, s);
  } else {
    s += "  vDiffuse = aDiffuse;\n  vSpecular = aSpecular;\n";
  }
  for (int st = 0; st < key.stageCount; ++st) {
    const FfpStageKey& stage = key.stages[static_cast<std::size_t>(st)];
    if (!Sampled(stage)) continue;
    const std::string source = CoordinateSource(key, stage);
    const std::string out = "vTex" + N(st);
    if (stage.transformCount == 0) {
      s += "  " + out + " = " + source + ";\n";
      continue;
    }
    s += "  {\n    vec4 t = uTexMatrix[" + N(st) + "] * " + source + ";\n";
    // Components past the count do not reach the sampler; a projected
    // transform divides by the last one (in the pixel stage, per pixel).
    const std::string divisor = "t[" + N(stage.transformCount - 1) + "]";
    if (stage.transformCount == 1) s += "    t.y = 0.0;\n";
    s += "    " + out + " = vec4(t.xy, 0.0, " + (stage.projected ? divisor : std::string("1.0")) + ");\n  }\n";
  }
  s += "}\n";
  return s;
}

std::string FfpFragmentSource(const FfpKey& key) {
  std::string s = "#version 330 core\n";
  const std::string interpolation = key.flat ? "flat " : "";
  s += interpolation + "in vec4 vDiffuse;\n" + interpolation + "in vec4 vSpecular;\n";
  for (int st = 0; st < key.stageCount; ++st) {
    if (!Sampled(key.stages[static_cast<std::size_t>(st)])) continue;
    s += "in vec4 vTex" + N(st) + ";\nuniform sampler2D uTexture" + N(st) + ";\n";
  }
  s += "uniform vec4 uTFactor;\nuniform vec4 uBumpMat[" + N(kMaxTextureStages) +
       "];\nuniform float uAlphaRef;\n"
       "out vec4 fragColor;\n"
       "void main() {\n"
       "  vec4 cur = vDiffuse;\n";
  // The coordinate offset a bump stage hands to the next stage.
  std::string bump;
  for (int st = 0; st < key.stageCount; ++st) {
    const FfpStageKey& stage = key.stages[static_cast<std::size_t>(st)];
    const std::string tex = "tex" + N(st);
    if (Sampled(stage)) {
      std::string coord = stage.projected ? "(vTex" + N(st) + ".xy / vTex" + N(st) + ".w)" : "vTex" + N(st) + ".xy";
      if (!bump.empty()) coord += " + " + bump;
      s += "  vec4 " + tex + " = texture(uTexture" + N(st) + ", " + coord + ");\n";
    } else {
      s += "  vec4 " + tex + " = vec4(1.0);\n";
    }
    bump.clear();
    if (stage.colorOp == static_cast<std::uint8_t>(TextureOp::BumpEnvMap)) {
      // du' = du·M00 + dv·M10, dv' = du·M01 + dv·M11; uBumpMat = (M00, M01, M10, M11).
      // The current colour passes through a bump stage untouched.
      const std::string m = "uBumpMat[" + N(st) + "]";
      bump = "bump" + N(st);
      s += "  vec2 " + bump + " = vec2(" + tex + ".r * " + m + ".x + " + tex + ".g * " + m + ".z, " + tex + ".r * " +
           m + ".y + " + tex + ".g * " + m + ".w);\n";
      continue;
    }
    // The last stage's result needs no clamp of its own when it goes straight
    // out: GL clamps what reaches a fixed-point target (before blending, too).
    const bool straightOut = st == key.stageCount - 1 && !key.specularEnable && !key.alphaFunc;
    auto clamped = [&](const std::string& e) { return straightOut ? e : "clamp(" + e + ", 0.0, 1.0)"; };
    const std::string color =
        OpExpression(stage.colorOp, ArgExpression(stage.colorArg1, st), ArgExpression(stage.colorArg2, st), st);
    s += "  vec3 c" + N(st) + " = " + clamped("(" + color + ").rgb") + ";\n";
    if (stage.colorOp == static_cast<std::uint8_t>(TextureOp::DotProduct3)) {
      s += "  float a" + N(st) + " = c" + N(st) + ".r;\n";  // the dot product goes to alpha too
    } else if (stage.alphaOp == static_cast<std::uint8_t>(TextureOp::Disable) ||
               stage.alphaOp == static_cast<std::uint8_t>(TextureOp::BumpEnvMap)) {
      s += "  float a" + N(st) + " = cur.a;\n";
    } else {
      const std::string alpha =
          OpExpression(stage.alphaOp, ArgExpression(stage.alphaArg1, st), ArgExpression(stage.alphaArg2, st), st);
      s += "  float a" + N(st) + " = " + clamped("(" + alpha + ").a") + ";\n";
    }
    s += "  cur = vec4(c" + N(st) + ", a" + N(st) + ");\n";
  }
  if (key.specularEnable) s += "  cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);\n";
  if (key.alphaFunc) {
    s += "  {\n    float alpha = floor(cur.a * 255.0 + 0.5);\n    float ref = uAlphaRef;\n";
    s += "    if (!(" + std::string(CompareExpression(key.alphaFunc)) + ")) discard;\n  }\n";
  }
  s += "  fragColor = cur;\n}\n";
  return s;
}

}  // namespace tl::gpu::gl
