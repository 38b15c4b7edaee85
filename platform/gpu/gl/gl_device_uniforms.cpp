// GlDevice: the device's uniforms (transforms, render-target size, lights,
// material, texture factor, bump matrices), each group uploaded only when it
// changed since the program in use last received it.
#include "platform/gpu/gl/gl_device.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/gpu/gl/state_index.h"
#include "platform/math/matrix.h"

namespace tl::gpu::gl {
namespace {

// Screen pixel centres sit on integer coordinates, GL's on half-integers, so
// everything moves by half a pixel. Just under half: an edge exactly on a
// pixel centre then falls on the side of the top-left rule (a pixel on a
// top or left edge is drawn, one on a bottom or right edge is not) instead of
// on whatever tie rule the GL rasterizer has. 1/64 pixel is far above the
// rasterizer's snapping (1/256) and far below anything a texture lookup sees.
constexpr float kPixelCentreShift = 0.5f - 1.0f / 64.0f;

// The inverse transpose of the upper 3 × 3 of m (normals go through it), laid
// out row by row: its cofactor matrix divided by the determinant.
void NormalMatrix(const Matrix& m, float out[9]) {
  const auto& a = m.m;
  float cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
    }
  const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
  const float scale = det != 0 ? 1.0f / det : 0.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = cof[r][c] * scale;
}

}  // namespace

void GlDevice::UploadUniforms() {
  auto& uploaded = program_->UploadedVersions();
  const ProgramUniforms& u = program_->Uniforms();
  auto due = [&](UniformGroup g) {
    if (uploaded[g] == versions_[g]) return false;
    uploaded[g] = versions_[g];
    ++stats_.uniformUploads;
    return true;
  };
  const auto& T = states_.transform;
  if (due(kTransformGroup)) {
    // Row-vector matrices go up as they are: GLSL reads them transposed, and
    // the shaders multiply `M * v`, which is v × M.
    const Matrix worldView = MatrixMultiply(T[I(TransformType::World)], T[I(TransformType::View)]);
    glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &worldView.m[0][0]);
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, &T[I(TransformType::Projection)].m[0][0]);
    float normal[9];
    NormalMatrix(worldView, normal);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal);
  }
  if (due(kScreenGroup)) {
    const auto w = static_cast<float>(viewport_.width), h = static_cast<float>(viewport_.height);
    glUniform4f(u.screen, 2.0f / w, 2.0f / h, 2.0f * kPixelCentreShift / w, 2.0f * kPixelCentreShift / h);
  }
  if (due(kTexMatrixGroup))
    glUniformMatrix4fv(u.texMatrix, kMaxTextureStages, GL_FALSE, &T[I(TransformType::Texture0)].m[0][0]);
  if (due(kLightingGroup)) {
    glUniform4fv(u.globalAmbient, 1, Rgba(ArgbToColor(Render(RenderState::Ambient))).data());
    const Material& m = states_.material;
    glUniform4fv(u.matDiffuse, 1, Rgba(m.diffuse).data());
    glUniform4fv(u.matAmbient, 1, Rgba(m.ambient).data());
    glUniform4fv(u.matSpecular, 1, Rgba(m.specular).data());
    glUniform4fv(u.matEmissive, 1, Rgba(m.emissive).data());
    glUniform1f(u.matPower, m.power);
    // Enabled directional lights in order, their direction turned into the
    // unit vector towards the light in camera space.
    float dir[kMaxLights][3] = {}, diffuse[kMaxLights][4] = {}, specular[kMaxLights][4] = {},
          ambient[kMaxLights][4] = {};
    const Matrix& view = T[I(TransformType::View)];
    int n = 0;
    for (int i = 0; i < kMaxLights; ++i) {
      const Light& light = states_.lights[I(i)];
      if (!states_.lightEnabled[I(i)] || light.type != LightType::Directional) continue;
      const Vector3& d = light.direction;
      float v[3];
      for (int j = 0; j < 3; ++j) v[j] = d.x * view.m[0][j] + d.y * view.m[1][j] + d.z * view.m[2][j];
      const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      for (int j = 0; j < 3; ++j) dir[n][j] = length > 0 ? -v[j] / length : 0.0f;
      std::ranges::copy(Rgba(light.diffuse), diffuse[n]);
      std::ranges::copy(Rgba(light.specular), specular[n]);
      std::ranges::copy(Rgba(light.ambient), ambient[n]);
      ++n;
    }
    glUniform3fv(u.lightDir, kMaxLights, &dir[0][0]);
    glUniform4fv(u.lightDiffuse, kMaxLights, &diffuse[0][0]);
    glUniform4fv(u.lightSpecular, kMaxLights, &specular[0][0]);
    glUniform4fv(u.lightAmbient, kMaxLights, &ambient[0][0]);
  }
  if (due(kPixelGroup)) {
    glUniform4fv(u.tFactor, 1, Rgba(ArgbToColor(Render(RenderState::TextureFactor))).data());
    float bump[kMaxTextureStages][4];
    for (int s = 0; s < kMaxTextureStages; ++s) {
      const auto& stage = states_.stage[I(s)];
      bump[s][0] = std::bit_cast<float>(stage[I(StageState::BumpEnvMat00)]);
      bump[s][1] = std::bit_cast<float>(stage[I(StageState::BumpEnvMat01)]);
      bump[s][2] = std::bit_cast<float>(stage[I(StageState::BumpEnvMat10)]);
      bump[s][3] = std::bit_cast<float>(stage[I(StageState::BumpEnvMat11)]);
    }
    glUniform4fv(u.bumpMat, kMaxTextureStages, &bump[0][0]);
    glUniform1f(u.alphaRef, static_cast<float>(Render(RenderState::AlphaRef) & 0xFF));
  }
}

}  // namespace tl::gpu::gl
