#pragma once
// A linked GLSL program of the fixed-function emulation, with the locations
// of its uniforms and which version of each uniform group it last received.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/expected.h"
#include "platform/gpu/gl/gl_context.h"

namespace tl::gpu::gl {

// Uniforms are uploaded by groups; the device counts a version per group and
// a program uploads a group only when its version moved on.
enum UniformGroup : std::uint8_t {
  kTransformGroup,  // world × view, projection, normal matrix
  kScreenGroup,     // render-target size
  kTexMatrixGroup,  // texture transforms
  kLightingGroup,   // lights (in camera space), material, global ambient
  kPixelGroup,      // texture factor, bump matrices, alpha reference
  kUniformGroupCount
};

struct ProgramUniforms {
  GLint worldView = -1, projection = -1, normalMatrix = -1, screen = -1, texMatrix = -1;
  GLint globalAmbient = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
  GLint lightDir = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
  GLint tFactor = -1, bumpMat = -1, alphaRef = -1;
};

class GlProgram {
 public:
  // Compiles and links; the error names the stage and carries GL's log.
  static Expected<std::unique_ptr<GlProgram>> Build(std::shared_ptr<GlContext> context, const std::string& vertexSource,
                                                    const std::string& fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint Name() const { return name_; }
  const ProgramUniforms& Uniforms() const { return uniforms_; }
  std::array<std::uint64_t, kUniformGroupCount>& UploadedVersions() { return uploaded_; }

 private:
  GlProgram(std::shared_ptr<GlContext> context, GLuint name);

  std::shared_ptr<GlContext> context_;
  GLuint name_;
  ProgramUniforms uniforms_;
  std::array<std::uint64_t, kUniformGroupCount> uploaded_{};  // 0: never
};

}  // namespace tl::gpu::gl
