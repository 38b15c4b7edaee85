/*
 * Keeps a shadow copy of the GL state this device last set, so each setter compares the wanted
 * value with its shadow and calls GL only when they differ, adding one to changes_ for every call
 * made. The shadow starts at GL's own defaults and is never read back, so InitializeFreshContext
 * must come first on a new context. The Forget methods clear names that are about to be deleted,
 * so a recycled name is bound again instead of skipped. Binding a vertex array resets the shadowed
 * element binding, and BindTexture switches units through ActiveTexture.
 */
#include "platform/gpu/gl/gl_state_cache.h"

namespace tl::gpu::gl {

// Assigning a default-constructed cache also sets changes_ and bufferDeletions_ back to zero.
void GlStateCache::InitializeFreshContext() {
  *this = GlStateCache{};
  // The first vertex of a flat-shaded triangle gives its colour, as the drawing code expects.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // Rows of every upload and read-back are tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The device's GL depth state starts as GL's: test off, write on, GL_LESS.
}

void GlStateCache::UseProgram(GLuint program) {
  if (program_ == program) return;
  glUseProgram(program);
  program_ = program;
  ++changes_;
}

void GlStateCache::BindVertexArray(GLuint vao) {
  if (vao_ == vao) return;
  glBindVertexArray(vao);
  vao_ = vao;
  elementBuffer_ = 0;  // the element binding belongs to the vertex array; ours is bound once
  ++changes_;
}

void GlStateCache::BindArrayBuffer(GLuint buffer) {
  if (arrayBuffer_ == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  arrayBuffer_ = buffer;
  ++changes_;
}

void GlStateCache::BindElementBuffer(GLuint buffer) {
  if (elementBuffer_ == buffer) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  elementBuffer_ = buffer;
  ++changes_;
}

void GlStateCache::ActiveTexture(int unit) {
  if (activeUnit_ == unit) return;
  // `unit` counts from zero, so unit 2 becomes GL_TEXTURE2.
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  activeUnit_ = unit;
  ++changes_;
}

void GlStateCache::BindTexture(int unit, GLuint texture) {
  // `unit` must be below kUnits (kMaxTextureStages + 1), the size of textures_, which is indexed
  // without a check.
  auto& bound = textures_[static_cast<std::size_t>(unit)];
  if (bound == texture) return;
  // glBindTexture acts on the active unit, so the unit is switched first, and it stays active
  // afterwards.
  ActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  bound = texture;
  ++changes_;
}

void GlStateCache::BindTextureForUpload(GLuint texture) {
  // This comes before BindTexture because BindTexture returns early when the texture is already on
  // the upload unit, which would leave some other unit active for the upload.
  ActiveTexture(kUploadUnit);  // uploads act on the active unit
  BindTexture(kUploadUnit, texture);
}

void GlStateCache::BindSampler(int unit, GLuint sampler) {
  auto& bound = samplers_[static_cast<std::size_t>(unit)];
  if (bound == sampler) return;
  // glBindSampler takes the plain unit index rather than GL_TEXTURE0 + unit, and it does not
  // depend on the active unit.
  glBindSampler(static_cast<GLuint>(unit), sampler);
  bound = sampler;
  ++changes_;
}

void GlStateCache::BindDrawFramebuffer(GLuint framebuffer) {
  if (drawFramebuffer_ == framebuffer) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  drawFramebuffer_ = framebuffer;
  ++changes_;
}

void GlStateCache::BindReadFramebuffer(GLuint framebuffer) {
  if (readFramebuffer_ == framebuffer) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  readFramebuffer_ = framebuffer;
  ++changes_;
}

void GlStateCache::Viewport(int x, int y, int width, int height) {
  // viewport_ starts at {-1, -1, -1, -1}, so the first call always reaches GL.
  std::array<int, 4> wanted{x, y, width, height};
  if (viewport_ == wanted) return;
  glViewport(x, y, width, height);
  viewport_ = wanted;
  ++changes_;
}

void GlStateCache::SetUpperLeftOrigin(bool upperLeft) {
  if (upperLeftOrigin_ == upperLeft) return;
  // Only the origin changes; the depth range stays at -1 to 1 either way.
  glClipControl(upperLeft ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  upperLeftOrigin_ = upperLeft;
  ++changes_;
}

void GlStateCache::SetBlend(const BlendState& blend) {
  if (blend.enable != blend_.enable) {
    if (blend.enable)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    blend_.enable = blend.enable;
    ++changes_;
  }
  // While blending is off, the shadow keeps the last factors sent. Turning it back on with those
  // same factors therefore makes no glBlendFunc call.
  if (!blend.enable) return;  // factors only matter while blending
  if (blend.src != blend_.src || blend.dst != blend_.dst) {
    glBlendFunc(blend.src, blend.dst);
    blend_.src = blend.src;
    blend_.dst = blend.dst;
    ++changes_;
  }
  if (blend.equation != blend_.equation) {
    glBlendEquation(blend.equation);
    blend_.equation = blend.equation;
    ++changes_;
  }
  if (blend.color != blend_.color) {
    // The colour is compared as a packed Argb integer and converted to floats only when it is
    // sent.
    const ColorValue c = ArgbToColor(blend.color);
    glBlendColor(c.r, c.g, c.b, c.a);
    blend_.color = blend.color;
    ++changes_;
  }
}

void GlStateCache::SetDepth(const DepthState& depth) {
  if (depth.test != depth_.test) {
    if (depth.test)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    depth_.test = depth.test;
    ++changes_;
  }
  if (depth.write != depth_.write) {
    glDepthMask(depth.write ? GL_TRUE : GL_FALSE);
    depth_.write = depth.write;
    ++changes_;
  }
  // With the test off the function is not sent, and depth_.func still records the one GL holds.
  if (depth.test && depth.func != depth_.func) {
    glDepthFunc(depth.func);
    depth_.func = depth.func;
    ++changes_;
  }
}

void GlStateCache::SetRaster(const RasterState& raster) {
  if (raster.cull != raster_.cull) {
    if (raster.cull)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    raster_.cull = raster.cull;
    ++changes_;
  }
  if (raster.cull && raster.cullFace != raster_.cullFace) {
    glCullFace(raster.cullFace);
    raster_.cullFace = raster.cullFace;
    ++changes_;
  }
  if (raster.colorMask != raster_.colorMask) {
    const std::uint8_t m = raster.colorMask;
    // For example, a mask of 0x5 writes only red and blue.
    glColorMask((m & 1) ? GL_TRUE : GL_FALSE, (m & 2) ? GL_TRUE : GL_FALSE, (m & 4) ? GL_TRUE : GL_FALSE,
                (m & 8) ? GL_TRUE : GL_FALSE);
    raster_.colorMask = m;
    ++changes_;
  }
}

// Going through SetRaster and SetDepth keeps the shadow true, and every other field is copied
// unchanged. A later SetRaster or SetDepth puts back the draw's own masks.
void GlStateCache::SetClearMasks(bool color, bool depth) {
  if (color) {
    RasterState r = raster_;
    r.colorMask = 0xF;
    SetRaster(r);
  }
  if (depth) {
    DepthState d = depth_;
    d.write = true;
    SetDepth(d);
  }
}

void GlStateCache::ForgetTexture(GLuint texture) {
  for (auto& t : textures_)
    if (t == texture) t = 0;
}

void GlStateCache::ForgetBuffer(GLuint buffer) {
  // This is counted whether or not the buffer was bound, because any vertex array may point into
  // it.
  ++bufferDeletions_;
  if (arrayBuffer_ == buffer) arrayBuffer_ = 0;
  if (elementBuffer_ == buffer) elementBuffer_ = 0;
}

void GlStateCache::ForgetFramebuffer(GLuint framebuffer) {
  if (drawFramebuffer_ == framebuffer) drawFramebuffer_ = 0;
  if (readFramebuffer_ == framebuffer) readFramebuffer_ = 0;
}

void GlStateCache::ForgetProgram(GLuint program) {
  // A deleted program stays in use until another is chosen, so only a later
  // program with the same name must not be mistaken for it.
  if (program_ == program) program_ = 0, glUseProgram(0);
}

void GlStateCache::ForgetSampler(GLuint sampler) {
  for (auto& s : samplers_)
    if (s == sampler) s = 0;
}

// The count includes the ActiveTexture switch inside BindTexture, so binding a new texture on an
// inactive unit counts 2.
std::uint32_t GlStateCache::TakeChangeCount() {
  const std::uint32_t n = changes_;
  changes_ = 0;
  return n;
}

}  // namespace tl::gpu::gl
