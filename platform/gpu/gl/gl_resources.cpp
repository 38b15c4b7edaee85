#include "platform/gpu/gl/gl_resources.h"

#include <algorithm>
#include <cstring>

namespace tl::gpu::gl {

GlFormat GlFormatOf(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    case Format::X8R8G8B8:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case Format::A8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
    case Format::V8U8:
      return {GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
    case Format::V16U16:
      return {GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
    case Format::D16:
      break;
  }
  return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {GL_RED, GL_RED, GL_RED, GL_ONE}};
}

// ---- GlImage ----

GlImage::GlImage(std::shared_ptr<GlContext> context, Format format, int width, int height, int levels, Usage usage)
    : context_(std::move(context)), format_(format), width_(width), height_(height), levels_(levels), usage_(usage) {
  context_->MakeCurrent();
  glGenTextures(1, &name_);
  context_->Cache().BindTextureForUpload(name_);
  const GlFormat gl = GlFormatOf(format);
  for (int level = 0; level < levels_; ++level) {
    const SurfaceDesc d = LevelDesc(level);
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(gl.internalFormat), d.width, d.height, 0, gl.format, gl.type,
                 nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels_ - 1);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
  // Samplers decide filtering; these only make the texture complete without one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlImage::GlImage(std::shared_ptr<GlContext> context, int width, int height, WindowFramebuffer)
    : context_(std::move(context)),
      format_(Format::A8R8G8B8),
      width_(width),
      height_(height),
      levels_(1),
      usage_(Usage::RenderTarget),
      window_(true) {}

GlImage::~GlImage() {
  if (window_) return;
  context_->MakeCurrent();
  context_->Cache().ForgetTexture(name_);
  glDeleteTextures(1, &name_);
}

SurfaceDesc GlImage::LevelDesc(int level) const {
  return {std::max(1, width_ >> level), std::max(1, height_ >> level), format_};
}

std::size_t GlImage::LevelBytes(int level) const {
  const SurfaceDesc d = LevelDesc(level);
  return static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * BytesPerTexel(format_);
}

void GlImage::Upload(int level, const std::byte* texels) { UploadRows(level, 0, LevelDesc(level).height, texels); }

void GlImage::UploadRows(int level, int firstRow, int rowCount, const std::byte* texels) {
  if (window_) return;  // a back buffer has no texels to write
  context_->MakeCurrent();
  context_->Cache().BindTextureForUpload(name_);
  const GlFormat gl = GlFormatOf(format_);
  const SurfaceDesc d = LevelDesc(level);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, firstRow, d.width, rowCount, gl.format, gl.type, texels);
  context_->bytesUploaded += static_cast<std::size_t>(d.width) * static_cast<std::size_t>(rowCount) * BytesPerTexel(format_);
}

std::vector<std::byte> GlImage::Read(int level) const {
  if (window_) return ReadWindow();
  context_->MakeCurrent();
  context_->Cache().BindTextureForUpload(name_);
  const GlFormat gl = GlFormatOf(format_);
  std::vector<std::byte> texels(LevelBytes(level));
  glGetTexImage(GL_TEXTURE_2D, level, gl.format, gl.type, texels.data());
  return texels;
}

std::vector<std::byte> GlImage::ReadWindow() const {
  context_->MakeCurrent();
  context_->Cache().BindReadFramebuffer(0);
  glReadBuffer(GL_BACK);
  const GlFormat gl = GlFormatOf(format_);
  const std::size_t row = static_cast<std::size_t>(width_) * BytesPerTexel(format_);
  std::vector<std::byte> bottomUp(row * static_cast<std::size_t>(height_));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4-byte texels are always aligned
  glReadPixels(0, 0, width_, height_, gl.format, gl.type, bottomUp.data());
  std::vector<std::byte> texels(bottomUp.size());
  for (std::size_t y = 0; y < static_cast<std::size_t>(height_); ++y) {
    std::memcpy(texels.data() + y * row, bottomUp.data() + (static_cast<std::size_t>(height_) - 1 - y) * row, row);
  }
  return texels;
}

void GlImage::GenerateMipLevels() {
  if (levels_ < 2 || window_) return;
  context_->MakeCurrent();
  context_->Cache().BindTextureForUpload(name_);
  glGenerateMipmap(GL_TEXTURE_2D);
}

// ---- GlDepthBuffer ----

GlDepthBuffer::GlDepthBuffer(std::shared_ptr<GlContext> context, int width, int height)
    : context_(std::move(context)), width_(width), height_(height) {
  context_->MakeCurrent();
  glGenRenderbuffers(1, &name_);
  glBindRenderbuffer(GL_RENDERBUFFER, name_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

GlDepthBuffer::~GlDepthBuffer() {
  context_->MakeCurrent();
  glDeleteRenderbuffers(1, &name_);
}

// ---- GlSurface ----

GlSurface::GlSurface(std::shared_ptr<GlImage> image, int level, std::shared_ptr<Texture> container)
    : image_(std::move(image)), level_(level), container_(std::move(container)) {}

GlSurface::GlSurface(std::shared_ptr<GlDepthBuffer> depth) : depth_(std::move(depth)) {}

SurfaceDesc GlSurface::Desc() const {
  if (depth_) return {depth_->Width(), depth_->Height(), Format::D16};
  return image_->LevelDesc(level_);
}

std::vector<std::byte> GlSurface::ReadBack() const {
  if (!image_) return {};
  return image_->Read(level_);
}

// ---- GlTexture ----

std::shared_ptr<Surface> GlTexture::GetSurfaceLevel(int level) {
  if (!ValidLevel(level)) return nullptr;
  return std::make_shared<GlSurface>(image_, level, shared_from_this());
}

LockedRect GlTexture::LockRect(int level) {
  if (!ValidLevel(level) || IsLocked()) return {};
  lockBuffer_ = image_->Read(level);
  lockedLevel_ = level;
  const std::size_t pitch =
      static_cast<std::size_t>(image_->LevelDesc(level).width) * BytesPerTexel(image_->GetFormat());
  return {lockBuffer_.data(), pitch};
}

void GlTexture::UnlockRect(int level) {
  if (level != lockedLevel_) return;
  image_->Upload(level, lockBuffer_.data());
  lockedLevel_ = -1;
  lockBuffer_ = {};
}

bool GlTexture::WriteLevel(int level, std::span<const std::byte> texels, std::size_t pitch) {
  if (!ValidLevel(level)) return false;
  return WriteRows(level, 0, image_->LevelDesc(level).height, texels, pitch);
}

bool GlTexture::WriteRows(int level, int firstRow, int rowCount, std::span<const std::byte> texels,
                          std::size_t pitch) {
  if (!ValidLevel(level) || level == lockedLevel_) return false;
  const SurfaceDesc d = image_->LevelDesc(level);
  if (firstRow < 0 || rowCount <= 0 || rowCount > d.height - firstRow) return false;
  const std::size_t row = static_cast<std::size_t>(d.width) * BytesPerTexel(d.format);
  const auto rows = static_cast<std::size_t>(rowCount);
  if (pitch < row || texels.size() < pitch * (rows - 1) + row) return false;
  if (pitch == row) {
    image_->UploadRows(level, firstRow, rowCount, texels.data());
    return true;
  }
  std::vector<std::byte> packed(row * rows);
  for (std::size_t y = 0; y < rows; ++y) std::memcpy(packed.data() + y * row, texels.data() + y * pitch, row);
  image_->UploadRows(level, firstRow, rowCount, packed.data());
  return true;
}

void GlTexture::GenerateMipLevels() { image_->GenerateMipLevels(); }

// ---- Buffers ----

GlBuffer::GlBuffer(std::shared_ptr<GlContext> context, std::size_t size, Usage usage)
    : context_(std::move(context)), size_(size), usage_(usage) {
  context_->MakeCurrent();
  glGenBuffers(1, &name_);
  // GL_COPY_WRITE_BUFFER: a binding point that no draw uses, so the cache's
  // array and element bindings stay true.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size_), nullptr,
               usage_ == Usage::Dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

GlBuffer::~GlBuffer() {
  context_->MakeCurrent();
  context_->Cache().ForgetBuffer(name_);
  glDeleteBuffers(1, &name_);
}

void GlBuffer::Upload(const void* bytes) {
  context_->MakeCurrent();
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  if (usage_ == Usage::Dynamic) {
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size_), bytes, GL_STREAM_DRAW);
  } else {
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(size_), bytes);
  }
  context_->bytesUploaded += size_;
}

std::span<std::byte> GlVertexBuffer::Lock() {
  if (locked_) return {};
  locked_ = true;
  return bytes_;
}

void GlVertexBuffer::Unlock() {
  if (!locked_) return;
  locked_ = false;
  buffer_.Upload(bytes_.data());
}

std::span<std::uint16_t> GlIndexBuffer::Lock() {
  if (locked_) return {};
  locked_ = true;
  return indices_;
}

void GlIndexBuffer::Unlock() {
  if (!locked_) return;
  locked_ = false;
  maxIndex_ = indices_.empty() ? 0 : *std::max_element(indices_.begin(), indices_.end());
  buffer_.Upload(indices_.data());
}

std::uint16_t GlIndexBuffer::MaxIndex(std::size_t first, std::size_t count) const {
  const auto begin = indices_.begin() + static_cast<std::ptrdiff_t>(first);
  return count == 0 ? 0 : *std::max_element(begin, begin + static_cast<std::ptrdiff_t>(count));
}

}  // namespace tl::gpu::gl
