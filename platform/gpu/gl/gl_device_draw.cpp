// GlDevice: the vertex format, streams and indices, the checks before a
// draw, the draws themselves, and the program and vertex layout they use.
#include "platform/gpu/gl/gl_device.h"

#include <algorithm>
#include <string>

#include "platform/gpu/gl/ffp_shader.h"
#include "platform/gpu/gl/state_index.h"

namespace tl::gpu::gl {
namespace {

GLenum GlPrimitive(PrimitiveType type) {
  return type == PrimitiveType::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
}

// Vertices (or indices) a draw reads: a strip of 5 triangles needs 5 + 2 = 7, and a list of 5
// needs 5 × 3 = 15.
std::uint32_t VerticesFor(PrimitiveType type, std::uint32_t primitives) {
  return type == PrimitiveType::TriangleStrip ? primitives + 2 : primitives * 3;
}

}  // namespace

// Setting the same format again does nothing. A new format only marks the program for rebuilding,
// because the fixed-function key includes the format; ApplyLayout notices the change itself, since
// fvf_ is part of its comparison.
void GlDevice::SetFVF(FvfFlags fvf) {
  if (fvf == fvf_) return;
  fvf_ = fvf;
  programDirty_ = true;
}

// Only GlVertexBuffer objects are accepted, which lets the draws use their GL buffer name. Null
// clears the stream. A rejected buffer leaves the previous stream, offset and stride in place.
void GlDevice::SetStreamSource(std::shared_ptr<VertexBuffer> buffer, std::size_t offset, std::size_t stride) {
  if (buffer && !dynamic_cast<GlVertexBuffer*>(buffer.get())) {
    Misuse("SetStreamSource: the buffer was not made by an OpenGL device");
    return;
  }
  stream_ = std::static_pointer_cast<GlVertexBuffer>(std::move(buffer));
  streamOffset_ = offset;
  streamStride_ = stride;
}

void GlDevice::SetIndices(std::shared_ptr<IndexBuffer> buffer) {
  if (buffer && !dynamic_cast<GlIndexBuffer*>(buffer.get())) {
    Misuse("SetIndices: the buffer was not made by an OpenGL device");
    return;
  }
  indices_ = std::static_pointer_cast<GlIndexBuffer>(std::move(buffer));
}

// A valid format uses only known bits, exactly one of the two position kinds, and at most
// kMaxTexCoordSets texture sets.
bool GlDevice::ValidFvf(FvfFlags fvf) const {
  const FvfFlags position = fvf & Fvf::PositionMask;
  return (fvf & ~Fvf::Known) == 0 && (position == Fvf::Xyz || position == Fvf::XyzRhw) &&
         ((fvf & Fvf::TexCountMask) >> Fvf::TexCountShift) <= Fvf::kMaxTexCoordSets;
}

// Checks shared by all three draws: the call is inside a scene, the format is drawable, no stage's
// texture is locked or reads the current render target, and any depth surface is at least as large
// as the target.
bool GlDevice::CheckDrawable(const char* call) {
  if (!inScene_) return Misuse(std::string(call) + ": drawing outside BeginScene/EndScene");
  if (!ValidFvf(fvf_)) return Misuse(std::string(call) + ": the vertex format is not one the device draws");
  for (int s = 0; s < kMaxTextureStages; ++s) {
    // SetTexture only stores GlTexture objects, so this static_cast matches the stored type.
    auto* texture = static_cast<GlTexture*>(textures_[I(s)].get());
    if (texture && texture->IsLocked())
      return Misuse(std::string(call) + ": the texture of stage " + std::to_string(s) + " is locked");
    // Comparing images catches a texture whose image is the render target's, which this draw would
    // both read and write.
    if (texture && renderTarget_->Image() == texture->Image())
      return Misuse(std::string(call) + ": stage " + std::to_string(s) + " reads the render target it draws into");
  }
  if (depthSurface_) {
    const SurfaceDesc target = renderTarget_->Desc(), depth = depthSurface_->Desc();
    if (depth.width < target.width || depth.height < target.height)
      return Misuse(std::string(call) + ": the depth surface is smaller than the render target");
  }
  return true;
}

// With a pass hook, the hook picks the program. Otherwise the fixed-function program is found in
// programs_ by a key built from the states, the format, which stages have a texture and the number
// of enabled directional lights, and it is compiled only on a miss. Either path runs only when
// programDirty_ is set or no program exists yet.
bool GlDevice::ApplyProgram() {
  if (passHook_ && (programDirty_ || program_ == nullptr)) {
    const Expected<GlPassHook::Choice> choice = passHook_->Program(states_, fvf_, EnabledDirectionalLights());
    if (!choice) return Misuse("effect program: " + choice.error());
    if (choice->compiled) ++stats_.programsCompiled;
    if (program_ != choice->program) ++stats_.programSwitches;
    program_ = choice->program;
    programDirty_ = false;
  } else if (programDirty_ || program_ == nullptr) {
    std::array<bool, kMaxTextureStages> bound{};
    for (int s = 0; s < kMaxTextureStages; ++s) bound[I(s)] = textures_[I(s)] != nullptr;
    const FfpKey key = BuildFfpKey(states_, fvf_, bound, EnabledDirectionalLights());
    auto found = programs_.find(key);
    if (found == programs_.end()) {
      auto built = GlProgram::Build(context_, FfpVertexSource(key), FfpFragmentSource(key));
      if (!built) return Misuse("fixed-function program: " + built.error());
      ++stats_.programsCompiled;
      found = programs_.emplace(key, std::move(*built)).first;
    }
    if (program_ != found->second.get()) ++stats_.programSwitches;
    program_ = found->second.get();
    programDirty_ = false;
  }
  context_->Cache().UseProgram(program_->Name());
  if (passHook_) passHook_->UploadParameters(*program_);
  return true;
}

// Points the attributes at the buffer in the format's fixed order. It skips every GL call when
// buffer, offset, stride, format and the cache's buffer-deletion count all match the last layout
// applied.
void GlDevice::ApplyLayout(GLuint buffer, std::size_t offset, std::size_t stride) {
  const Layout wanted{buffer, offset, stride, fvf_, context_->Cache().BufferDeletions()};
  if (layoutKnown_ && appliedLayout_ == wanted) return;
  context_->Cache().BindArrayBuffer(buffer);
  const auto gstride = static_cast<GLsizei>(stride);
  std::size_t at = offset;
  // Each enabled attribute starts where the previous one ended. For Xyz, Normal, Diffuse and one
  // texture set, the position is at offset + 0, the normal at +12, diffuse at +24 and texture set
  // 0 at +28.
  auto pointer = [&](GLuint location, GLint size, GLenum type, GLboolean normalized, std::size_t bytes) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalized, gstride, reinterpret_cast<const void*>(at));
    at += bytes;
  };
  const bool rhw = (fvf_ & Fvf::XyzRhw) != 0;
  pointer(0, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, rhw ? 16 : 12);
  if (fvf_ & Fvf::Normal)
    pointer(1, 3, GL_FLOAT, GL_FALSE, 12);
  else
    glDisableVertexAttribArray(1);
  // Vertex colours are 0xAARRGGBB words, bytes B, G, R, A in memory.
  if (fvf_ & Fvf::Diffuse)
    pointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  else
    glDisableVertexAttribArray(2);
  if (fvf_ & Fvf::Specular)
    pointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  else
    glDisableVertexAttribArray(3);
  const unsigned sets = (fvf_ & Fvf::TexCountMask) >> Fvf::TexCountShift;
  // Locations 4 and up hold texture sets. Sets beyond the format's count are disabled, so an array
  // left enabled by an earlier layout is not read.
  for (unsigned t = 0; t < Fvf::kMaxTexCoordSets; ++t) {
    if (t < sets)
      pointer(4 + t, 2, GL_FLOAT, GL_FALSE, 8);
    else
      glDisableVertexAttribArray(4 + t);
  }
  appliedLayout_ = wanted;
  layoutKnown_ = true;
}

void GlDevice::Count(PrimitiveType, std::uint32_t primitiveCount) {
  ++stats_.draws;
  stats_.primitives += primitiveCount;
  TakeGlCounts();
}

// While the cooperative level is not Ok, the draw is skipped and still reports true. All checks
// run before the first GL call.
bool GlDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  if (level_ != CooperativeLevel::Ok) return true;
  if (!CheckDrawable("DrawPrimitive")) return false;
  if (!stream_) return Misuse("DrawPrimitive: no stream source");
  if (stream_->IsLocked()) return Misuse("DrawPrimitive: the vertex buffer is locked");
  const std::size_t vertexSize = FvfStride(fvf_);
  if (streamStride_ < vertexSize) return Misuse("DrawPrimitive: the stride is smaller than the vertex format");
  if (primitiveCount == 0) return true;
  // The last vertex read is computed in 64 bits so the sum cannot wrap. A list of 2 triangles from
  // vertex 10 reads up to vertex 15; with offset 0, stride 32 and a 24-byte vertex, the buffer
  // needs 15 × 32 + 24 = 504 bytes.
  const std::uint64_t last = std::uint64_t{startVertex} + VerticesFor(type, primitiveCount) - 1;
  if (streamOffset_ + last * streamStride_ + vertexSize > stream_->Size())
    return Misuse("DrawPrimitive: the vertex buffer is too small for the draw");
  context_->MakeCurrent();
  LeaveWindowIfDepthIsTested();
  BindTarget();
  ApplyFixedState();
  if (!ApplyProgram()) return false;
  UploadUniforms();
  BindTexturesAndSamplers();
  ApplyLayout(stream_->Buffer().Name(), streamOffset_, streamStride_);
  glDrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex),
               static_cast<GLsizei>(VerticesFor(type, primitiveCount)));
  Count(type, primitiveCount);
  return true;
}

// The two unnamed counts are unused; the vertices read are bounded from the indices themselves.
bool GlDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t, std::uint32_t,
                                    std::uint32_t startIndex, std::uint32_t primitiveCount) {
  if (level_ != CooperativeLevel::Ok) return true;
  if (!CheckDrawable("DrawIndexedPrimitive")) return false;
  if (!stream_) return Misuse("DrawIndexedPrimitive: no stream source");
  if (!indices_) return Misuse("DrawIndexedPrimitive: no index buffer");
  if (stream_->IsLocked() || indices_->IsLocked()) return Misuse("DrawIndexedPrimitive: a buffer is locked");
  const std::size_t vertexSize = FvfStride(fvf_);
  if (streamStride_ < vertexSize) return Misuse("DrawIndexedPrimitive: the stride is smaller than the vertex format");
  if (primitiveCount == 0) return true;
  const std::uint32_t indexCount = VerticesFor(type, primitiveCount);
  if (std::uint64_t{startIndex} + indexCount > indices_->IndexCount())
    return Misuse("DrawIndexedPrimitive: the index buffer is too small for the draw");
  // Every index must name a vertex inside the buffer: GL does not check.
  const std::size_t vertices = stream_->Size() < streamOffset_ + vertexSize
                                   ? 0
                                   : (stream_->Size() - streamOffset_ - vertexSize) / streamStride_ + 1;
  // vertices counts whole vertices that fit after the offset. Size 1000, offset 8, stride 32 and
  // vertex size 24 give (1000 − 8 − 24) / 32 + 1 = 31, so baseVertex plus any index must stay in
  // 0..30. A negative baseVertex always fails.
  auto inside = [&](std::uint16_t maxIndex) {
    const std::int64_t last = std::int64_t{baseVertex} + maxIndex;
    return baseVertex >= 0 && last < static_cast<std::int64_t>(vertices);
  };
  // The maximum over the whole index buffer is tried first. Only when that fails is the maximum of
  // the indices this draw reads checked.
  if (!inside(indices_->MaxIndex()) && !inside(indices_->MaxIndex(startIndex, indexCount)))
    return Misuse("DrawIndexedPrimitive: an index points past the end of the vertex buffer");
  context_->MakeCurrent();
  LeaveWindowIfDepthIsTested();
  BindTarget();
  ApplyFixedState();
  if (!ApplyProgram()) return false;
  UploadUniforms();
  BindTexturesAndSamplers();
  ApplyLayout(stream_->Buffer().Name(), streamOffset_, streamStride_);
  context_->Cache().BindElementBuffer(indices_->Buffer().Name());
  // Indices are 16-bit, so the byte offset into the element buffer is startIndex × 2.
  glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(std::uintptr_t{startIndex} * 2), baseVertex);
  Count(type, primitiveCount);
  return true;
}

bool GlDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, std::span<const std::byte> vertices,
                               std::size_t stride) {
  if (level_ != CooperativeLevel::Ok) return true;
  if (!CheckDrawable("DrawPrimitiveUP")) return false;
  const std::size_t vertexSize = FvfStride(fvf_);
  if (stride < vertexSize) return Misuse("DrawPrimitiveUP: the stride is smaller than the vertex format");
  if (primitiveCount == 0) return true;
  const std::uint64_t count = VerticesFor(type, primitiveCount);
  // Bytes actually read: the last vertex needs only vertexSize, not a full stride. One triangle
  // with stride 32 and vertex size 24 needs 2 × 32 + 24 = 88 bytes.
  const std::uint64_t bytes = (count - 1) * stride + vertexSize;
  if (bytes > vertices.size()) return Misuse("DrawPrimitiveUP: fewer vertex bytes than the draw needs");
  context_->MakeCurrent();
  LeaveWindowIfDepthIsTested();
  BindTarget();
  ApplyFixedState();
  if (!ApplyProgram()) return false;
  UploadUniforms();
  BindTexturesAndSamplers();
  // Fresh storage every time (orphaning): no wait for the draws still reading the last contents.
  context_->Cache().BindArrayBuffer(userBuffer_);
  // The allocation only grows, staying at the largest draw seen so far; only the bytes this draw
  // needs are copied in.
  userBufferSize_ = std::max(userBufferSize_, static_cast<std::size_t>(bytes));
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(userBufferSize_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  context_->bytesUploaded += bytes;
  ApplyLayout(userBuffer_, 0, stride);
  glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
  // A later DrawPrimitive or DrawIndexedPrimitive fails with no stream source until
  // SetStreamSource is called again.
  stream_.reset();  // as there: a draw from memory leaves no stream source
  Count(type, primitiveCount);
  return true;
}

}  // namespace tl::gpu::gl
