#pragma once
// GlStateCache: the GL state this device last set, so that a call that would
// not change anything is never made. One per GL context; every GL state change
// of the device and its resources goes through it.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

#include "platform/gpu/device_types.h"

namespace tl::gpu::gl {

struct BlendState {
  bool enable = false;
  GLenum src = GL_ONE, dst = GL_ZERO, equation = GL_FUNC_ADD;
  std::uint32_t color = 0;  // the blend-factor colour as Argb (GL starts at 0)
};

struct DepthState {
  bool test = false, write = true;
  GLenum func = GL_LESS;
};

struct RasterState {
  bool cull = false;
  GLenum cullFace = GL_BACK;
  std::uint8_t colorMask = 0xF;  // bits red, green, blue, alpha
};

class GlStateCache {
 public:
  // Reads nothing from GL: call once on a fresh context, where GL's own
  // initial values hold, and it sets the few that the device wants different.
  void InitializeFreshContext();

  void UseProgram(GLuint program);
  void BindVertexArray(GLuint vao);
  void BindArrayBuffer(GLuint buffer);
  void BindElementBuffer(GLuint buffer);  // the one vertex array's binding
  void BindTexture(int unit, GLuint texture);
  // Binds `texture` to a unit of its own and makes that unit active, for
  // glTexImage2D and friends.
  void BindTextureForUpload(GLuint texture);
  void BindSampler(int unit, GLuint sampler);
  void BindDrawFramebuffer(GLuint framebuffer);
  void BindReadFramebuffer(GLuint framebuffer);
  void Viewport(int x, int y, int width, int height);
  // The window's framebuffer has row 0 at the bottom: drawn into, clip space
  // runs the other way up (glClipControl, which the device checks first).
  void SetUpperLeftOrigin(bool upperLeft);
  void SetBlend(const BlendState& blend);
  void SetDepth(const DepthState& depth);
  void SetRaster(const RasterState& raster);
  // For clears: all colour channels and depth writes on, leaving the rest.
  void SetClearMasks(bool color, bool depth);

  // Called before a GL object is deleted: GL unbinds it, and a later object
  // may get the same name, so the cache must not think it is still bound.
  void ForgetTexture(GLuint texture);
  void ForgetBuffer(GLuint buffer);
  void ForgetFramebuffer(GLuint framebuffer);
  void ForgetProgram(GLuint program);
  void ForgetSampler(GLuint sampler);

  // Counts deleted buffers: a vertex array that pointed into one lost that
  // pointer, even if a new buffer later gets the same name.
  std::uint64_t BufferDeletions() const { return bufferDeletions_; }

  // GL calls made since the last TakeChangeCount.
  std::uint32_t TakeChangeCount();

 private:
  void ActiveTexture(int unit);

  GLuint program_ = 0, vao_ = 0, arrayBuffer_ = 0, elementBuffer_ = 0;
  GLuint drawFramebuffer_ = 0, readFramebuffer_ = 0;
  int activeUnit_ = 0;
  static constexpr int kUnits = kMaxTextureStages + 1;
  static constexpr int kUploadUnit = kUnits - 1;  // never sampled by a draw
  std::array<GLuint, kUnits> textures_{};
  std::array<GLuint, kUnits> samplers_{};
  std::array<int, 4> viewport_{-1, -1, -1, -1};
  bool upperLeftOrigin_ = false;
  BlendState blend_{};
  DepthState depth_{};
  RasterState raster_{};
  std::uint32_t changes_ = 0;
  std::uint64_t bufferDeletions_ = 0;
};

}  // namespace tl::gpu::gl
