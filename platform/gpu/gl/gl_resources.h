#pragma once
// The GL objects behind the resource handles of resources.h.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gpu/gl/gl_context.h"
#include "platform/gpu/resources.h"

namespace tl::gpu::gl {

struct GlFormat {
  GLenum internalFormat, format, type;
  GLint swizzle[4];
};
GlFormat GlFormatOf(Format format);

// A GL texture with all its levels allocated; or the window's own
// framebuffer, which a back buffer of the window's size draws into directly.
class GlImage {
 public:
  struct WindowFramebuffer {};

  GlImage(std::shared_ptr<GlContext> context, Format format, int width, int height, int levels, Usage usage);
  // The window's framebuffer (name 0), width × height, A8R8G8B8 without
  // stored alpha. It is drawn into, read back and never sampled.
  GlImage(std::shared_ptr<GlContext> context, int width, int height, WindowFramebuffer);
  ~GlImage();
  GlImage(const GlImage&) = delete;
  GlImage& operator=(const GlImage&) = delete;

  GLuint Name() const { return name_; }
  bool IsWindow() const { return window_; }
  Format GetFormat() const { return format_; }
  Usage GetUsage() const { return usage_; }
  int Levels() const { return levels_; }
  SurfaceDesc LevelDesc(int level) const;
  std::size_t LevelBytes(int level) const;

  // `texels`: LevelBytes(level) bytes, rows tightly packed, top row first.
  void Upload(int level, const std::byte* texels);
  // The same for `rowCount` rows from `firstRow` down.
  void UploadRows(int level, int firstRow, int rowCount, const std::byte* texels);
  // Top row first. The window's framebuffer reads what has been drawn since
  // the last Present (after it, what the window shows is the X server's).
  std::vector<std::byte> Read(int level) const;
  void GenerateMipLevels();
  // The window's rows from the bottom up, turned top row first.
  std::vector<std::byte> ReadWindow() const;

  GlContext& Context() const { return *context_; }

 private:
  std::shared_ptr<GlContext> context_;
  Format format_;
  int width_, height_, levels_;
  Usage usage_;
  GLuint name_ = 0;
  bool window_ = false;
};

class GlDepthBuffer {
 public:
  GlDepthBuffer(std::shared_ptr<GlContext> context, int width, int height);
  ~GlDepthBuffer();
  GlDepthBuffer(const GlDepthBuffer&) = delete;
  GlDepthBuffer& operator=(const GlDepthBuffer&) = delete;
  GLuint Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // A clear that waits until the buffer is next attached: asked for while
  // the window, which has no depth buffer, was the target.
  std::optional<float> pendingClear;

 private:
  std::shared_ptr<GlContext> context_;
  int width_, height_;
  GLuint name_ = 0;
};

class GlSurface final : public Surface {
 public:
  // A level of `image`; `container` is the public texture it belongs to, or
  // nullptr for the back buffer.
  GlSurface(std::shared_ptr<GlImage> image, int level, std::shared_ptr<Texture> container);
  explicit GlSurface(std::shared_ptr<GlDepthBuffer> depth);

  SurfaceDesc Desc() const override;
  std::shared_ptr<Texture> ContainerTexture() const override { return container_; }
  std::vector<std::byte> ReadBack() const override;

  const std::shared_ptr<GlImage>& Image() const { return image_; }
  int Level() const { return level_; }
  const std::shared_ptr<GlDepthBuffer>& Depth() const { return depth_; }
  // The back buffer moves between the window's framebuffer and a texture of
  // the same size when the window's size changes; whoever holds it keeps it.
  void ReplaceImage(std::shared_ptr<GlImage> image) { image_ = std::move(image); }

 private:
  std::shared_ptr<GlImage> image_;
  int level_ = 0;
  std::shared_ptr<Texture> container_;
  std::shared_ptr<GlDepthBuffer> depth_;
};

class GlTexture final : public Texture {
 public:
  explicit GlTexture(std::shared_ptr<GlImage> image) : image_(std::move(image)) {}

  int LevelCount() const override { return image_->Levels(); }
  SurfaceDesc LevelDesc(int level) const override { return image_->LevelDesc(level); }
  Usage GetUsage() const override { return image_->GetUsage(); }
  std::shared_ptr<Surface> GetSurfaceLevel(int level) override;
  LockedRect LockRect(int level) override;
  void UnlockRect(int level) override;
  bool WriteLevel(int level, std::span<const std::byte> texels, std::size_t pitch) override;
  bool WriteRows(int level, int firstRow, int rowCount, std::span<const std::byte> texels,
                 std::size_t pitch) override;
  void GenerateMipLevels() override;

  const std::shared_ptr<GlImage>& Image() const { return image_; }
  bool IsLocked() const { return lockedLevel_ >= 0; }

 private:
  bool ValidLevel(int level) const { return level >= 0 && level < image_->Levels(); }

  std::shared_ptr<GlImage> image_;
  int lockedLevel_ = -1;
  std::vector<std::byte> lockBuffer_;
};

// The GL buffer of a vertex or index buffer.
class GlBuffer {
 public:
  GlBuffer(std::shared_ptr<GlContext> context, std::size_t size, Usage usage);
  ~GlBuffer();
  GlBuffer(const GlBuffer&) = delete;
  GlBuffer& operator=(const GlBuffer&) = delete;

  GLuint Name() const { return name_; }
  std::size_t Size() const { return size_; }
  Usage GetUsage() const { return usage_; }
  // Replaces the whole contents (Size() bytes). A dynamic buffer gets fresh
  // storage each time, so a rewrite never waits for draws still reading the old one.
  void Upload(const void* bytes);

 private:
  std::shared_ptr<GlContext> context_;
  std::size_t size_;
  Usage usage_;
  GLuint name_ = 0;
};

class GlVertexBuffer final : public VertexBuffer {
 public:
  GlVertexBuffer(std::shared_ptr<GlContext> context, std::size_t size, Usage usage)
      : buffer_(std::move(context), size, usage), bytes_(size) {
    buffer_.Upload(bytes_.data());  // defined contents (zeros) before the first lock
  }
  std::size_t Size() const override { return buffer_.Size(); }
  Usage GetUsage() const override { return buffer_.GetUsage(); }
  std::span<std::byte> Lock() override;
  void Unlock() override;
  bool IsLocked() const override { return locked_; }
  const GlBuffer& Buffer() const { return buffer_; }

 private:
  GlBuffer buffer_;
  std::vector<std::byte> bytes_;  // what locks write into; kept between locks
  bool locked_ = false;
};

class GlIndexBuffer final : public IndexBuffer {
 public:
  GlIndexBuffer(std::shared_ptr<GlContext> context, std::size_t size, Usage usage)
      : buffer_(std::move(context), size / 2 * 2, usage), indices_(size / 2) {
    buffer_.Upload(indices_.data());  // zeros: a draw before the first lock reads vertex 0
  }
  std::size_t Size() const override { return buffer_.Size(); }
  Usage GetUsage() const override { return buffer_.GetUsage(); }
  std::span<std::uint16_t> Lock() override;
  void Unlock() override;
  bool IsLocked() const override { return locked_; }
  const GlBuffer& Buffer() const { return buffer_; }
  std::size_t IndexCount() const { return indices_.size(); }
  // The largest index in the whole buffer, and of indices [first, first + count),
  // which must lie in the buffer.
  std::uint16_t MaxIndex() const { return maxIndex_; }
  std::uint16_t MaxIndex(std::size_t first, std::size_t count) const;

 private:
  GlBuffer buffer_;
  std::vector<std::uint16_t> indices_;
  std::uint16_t maxIndex_ = 0;  // over the whole buffer, found at Unlock
  bool locked_ = false;
};

}  // namespace tl::gpu::gl
