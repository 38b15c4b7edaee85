// GlDevice: creation and reset, resources, the frame (scenes, clears,
// presents), its statistics and the report of wrong use.
#include "platform/gpu/gl/gl_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/gpu/gl/state_index.h"

namespace tl::gpu::gl {
namespace {

// How long one wait for a frame lasts before it is taken up again.
constexpr GLuint64 kFrameWaitNanoseconds = 1'000'000'000;

}  // namespace

// ---- Creation ----

GlDevice::GlDevice(std::shared_ptr<GlContext> context) : context_(std::move(context)) { versions_.fill(1); }

Expected<std::unique_ptr<Device>> GlDevice::Create(std::shared_ptr<GlContext> context,
                                                   const PresentParameters& parameters) {
  context->MakeCurrent();
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 33)
    return Error{"OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is too old: 3.3 is needed"};

  std::unique_ptr<GlDevice> device(new GlDevice(std::move(context)));
  GlStateCache& cache = device->context_->Cache();
  cache.InitializeFreshContext();
  glGenVertexArrays(1, &device->vertexArray_);
  cache.BindVertexArray(device->vertexArray_);
  glGenFramebuffers(1, &device->framebuffer_);
  glGenBuffers(1, &device->userBuffer_);
  // What a vertex without a component reads: opaque white diffuse, no specular.
  glVertexAttrib4f(1, 0, 0, 0, 0);
  glVertexAttrib4f(2, 1, 1, 1, 1);
  glVertexAttrib4f(3, 0, 0, 0, 0);

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  Caps& caps = device->caps_;
  caps.maxTextureWidth = caps.maxTextureHeight = maxSize;
  for (Format f : {Format::A8R8G8B8, Format::X8R8G8B8, Format::A8, Format::V8U8, Format::V16U16})
    caps.textureFormats[I(f)] = true;
  caps.renderTargetFormats[I(Format::A8R8G8B8)] = caps.renderTargetFormats[I(Format::X8R8G8B8)] = true;

  PresentParameters adopted = parameters;
  device->context_->AdoptParameters(adopted);
  if (!device->CreateBackBuffer(adopted))
    return Error{"the back buffer cannot be " + std::to_string(adopted.width) + " × " + std::to_string(adopted.height)};
  device->RestoreDefaultStates();
  if (GLenum error = glGetError(); error != GL_NO_ERROR)
    return Error{"OpenGL error " + std::to_string(error) + " while creating the device"};
  return std::unique_ptr<Device>(std::move(device));
}

GlDevice::~GlDevice() {
  context_->MakeCurrent();
  if (previousFrame_ != nullptr) glDeleteSync(previousFrame_);
  GlStateCache& cache = context_->Cache();
  programs_.clear();
  for (auto& [bits, sampler] : samplerObjects_) {
    cache.ForgetSampler(sampler);
    glDeleteSamplers(1, &sampler);
  }
  cache.ForgetFramebuffer(framebuffer_);
  glDeleteFramebuffers(1, &framebuffer_);
  cache.ForgetBuffer(userBuffer_);
  glDeleteBuffers(1, &userBuffer_);
  cache.BindVertexArray(0);
  glDeleteVertexArrays(1, &vertexArray_);
}

bool GlDevice::CreateBackBuffer(const PresentParameters& parameters) {
  if (parameters.width <= 0 || parameters.height <= 0 || parameters.width > caps_.maxTextureWidth ||
      parameters.height > caps_.maxTextureHeight)
    return false;
  parameters_ = parameters;
  backBuffer_ = std::make_shared<GlSurface>(nullptr, 0, nullptr);
  windowImage_.reset();
  textureImage_.reset();
  depthTestedThisFrame_ = depthTestedLastFrame_ = false;
  ChooseBackBufferImage();
  autoDepth_.reset();
  if (parameters.autoDepthStencil)
    autoDepth_ =
        std::make_shared<GlSurface>(std::make_shared<GlDepthBuffer>(context_, parameters.width, parameters.height));
  return true;
}

void GlDevice::ChooseBackBufferImage() {
  const bool intoWindow = !depthTestedLastFrame_ && context_->WindowFramebufferFits(parameters_);
  if (backBuffer_->Image() && intoWindow == drawsIntoWindow_) return;
  drawsIntoWindow_ = intoWindow;
  if (intoWindow && !windowImage_) {
    windowImage_ =
        std::make_shared<GlImage>(context_, parameters_.width, parameters_.height, GlImage::WindowFramebuffer{});
  }
  backBuffer_->ReplaceImage(intoWindow ? windowImage_ : TextureBackImage());
}

const std::shared_ptr<GlImage>& GlDevice::TextureBackImage() {
  if (!textureImage_) {
    textureImage_ = std::make_shared<GlImage>(context_, Format::A8R8G8B8, parameters_.width, parameters_.height, 1,
                                              Usage::RenderTarget);
  }
  return textureImage_;
}

void GlDevice::RestoreDefaultStates() {
  states_ = DefaultStates(autoDepth_ != nullptr);
  textures_ = {};
  fvf_ = 0;
  stream_.reset();
  streamOffset_ = streamStride_ = 0;
  indices_.reset();
  renderTarget_ = backBuffer_;
  depthSurface_ = autoDepth_;
  viewport_ = {0, 0, parameters_.width, parameters_.height, 0, 1};
  samplerFor_.fill(0);
  programDirty_ = true;
  for (auto& v : versions_) ++v;
}

// ---- Resources ----

std::shared_ptr<Texture> GlDevice::CreateTexture(int width, int height, int levels, Usage usage, Format format) {
  if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight || levels < 0 ||
      format == Format::D16) {
    Misuse("CreateTexture: no texture can be " + std::to_string(width) + " × " + std::to_string(height) + " with " +
           std::to_string(levels) + " levels in this format");
    return nullptr;
  }
  if (usage == Usage::RenderTarget && !caps_.renderTargetFormats[I(format)]) {
    Misuse("CreateTexture: this format cannot be a render target");
    return nullptr;
  }
  return std::make_shared<GlTexture>(
      std::make_shared<GlImage>(context_, format, width, height, TextureLevelCount(width, height, levels), usage));
}

std::shared_ptr<Texture> GlDevice::CreateTextureFromPixels(int width, int height, int levels, Format format,
                                                           std::span<const std::byte> texels, std::size_t pitch) {
  auto texture = CreateTexture(width, height, levels, Usage::Static, format);
  if (!texture) return nullptr;
  if (!texture->WriteLevel(0, texels, pitch)) {
    Misuse("CreateTextureFromPixels: fewer texels than the size and pitch need");
    return nullptr;
  }
  texture->GenerateMipLevels();
  return texture;
}

std::shared_ptr<VertexBuffer> GlDevice::CreateVertexBuffer(std::size_t bytes, Usage usage) {
  if (bytes == 0 || usage == Usage::RenderTarget) {
    Misuse("CreateVertexBuffer: needs a size and a static or dynamic usage");
    return nullptr;
  }
  return std::make_shared<GlVertexBuffer>(context_, bytes, usage);
}

std::shared_ptr<IndexBuffer> GlDevice::CreateIndexBuffer(std::size_t bytes, Usage usage) {
  if (bytes < 2 || usage == Usage::RenderTarget) {
    Misuse("CreateIndexBuffer: needs room for an index and a static or dynamic usage");
    return nullptr;
  }
  return std::make_shared<GlIndexBuffer>(context_, bytes, usage);
}

// ---- Frame ----

bool GlDevice::Reset(const PresentParameters& parameters) {
  if (level_ == CooperativeLevel::Lost) return false;
  context_->MakeCurrent();
  inScene_ = false;
  PresentParameters adopted = parameters;
  context_->AdoptParameters(adopted);
  if (!CreateBackBuffer(adopted)) return false;
  RestoreDefaultStates();
  level_ = CooperativeLevel::Ok;
  return true;
}

bool GlDevice::BeginScene() {
  if (inScene_) return Misuse("BeginScene: a scene has already begun");
  inScene_ = true;
  return true;
}

bool GlDevice::EndScene() {
  if (!inScene_) return Misuse("EndScene: no scene has begun");
  inScene_ = false;
  return true;
}

bool GlDevice::Present() {
  if (level_ != CooperativeLevel::Ok) return false;
  if (inScene_) return Misuse("Present: EndScene must come first");
  context_->MakeCurrent();
  GLuint shown = 0;  // the window's framebuffer holds the frame already
  if (!drawsIntoWindow_) {
    // A window back end shows the back buffer through the device's framebuffer.
    context_->Cache().BindReadFramebuffer(framebuffer_);
    context_->Cache().BindDrawFramebuffer(framebuffer_);
    AttachColor(backBuffer_->Image(), 0);
    shown = framebuffer_;
  }
  if (!context_->Present(shown, parameters_.width, parameters_.height)) {
    level_ = CooperativeLevel::Lost;
    return false;
  }
  WaitForPreviousFrame();
  // A window that changed its size (a preview whose parent grew) gets the
  // frames that follow copied and scaled, until it has the size again; and
  // frames that test depth stay out of the window until one does not.
  depthTestedLastFrame_ = std::exchange(depthTestedThisFrame_, false);
  ChooseBackBufferImage();
  TakeGlCounts();
  lastStats_ = stats_;
  stats_ = {};
  return true;
}

void GlDevice::WaitForPreviousFrame() {
  // Without a window to wait for (the headless device), nothing else would
  // stop the driver from queueing frame after frame, each holding its own
  // copies of the buffers written in it, for as long as a program draws
  // faster than the rasterizer: the memory grows by gigabytes. As a swap
  // chain does, one frame may wait while the next is being recorded. A frame
  // may take long in software; the wait ends with it however long it takes.
  if (previousFrame_ != nullptr) {
    GLenum waited = GL_TIMEOUT_EXPIRED;
    while (waited == GL_TIMEOUT_EXPIRED) {
      waited = glClientWaitSync(previousFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNanoseconds);
    }
    glDeleteSync(previousFrame_);
  }
  previousFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlDevice::Clear(std::uint32_t clearFlags, Argb color, float z) {
  if (level_ != CooperativeLevel::Ok) return;
  context_->MakeCurrent();
  BindTarget();
  GLbitfield mask = 0;
  if (clearFlags & ClearFlags::Target) mask |= GL_COLOR_BUFFER_BIT;
  // Clearing depth with no depth surface bound changes nothing (the drawing
  // code does it while rendering off-screen). The window has no depth
  // buffer: the surface is cleared once it is next attached.
  if ((clearFlags & ClearFlags::ZBuffer) && depthSurface_) {
    if (renderTarget_->Image()->IsWindow()) {
      depthSurface_->Depth()->pendingClear = std::clamp(z, 0.0f, 1.0f);
    } else {
      mask |= GL_DEPTH_BUFFER_BIT;
      depthSurface_->Depth()->pendingClear.reset();
    }
  }
  if (mask == 0) return;
  context_->Cache().SetClearMasks(mask & GL_COLOR_BUFFER_BIT, mask & GL_DEPTH_BUFFER_BIT);
  const ColorValue c = ArgbToColor(color);
  glClearColor(c.r, c.g, c.b, c.a);
  glClearDepth(std::clamp(z, 0.0f, 1.0f));
  glClear(mask);
  TakeGlCounts();
}

// ---- Statistics ----

void GlDevice::TakeGlCounts() {
  stats_.glStateChanges += context_->Cache().TakeChangeCount();
  stats_.bytesUploaded += context_->bytesUploaded;
  context_->bytesUploaded = 0;
}

FrameStats GlDevice::CurrentFrameStats() const {
  FrameStats s = stats_;
  s.bytesUploaded += context_->bytesUploaded;
  return s;
}

bool GlDevice::Misuse(const std::string& message) {
  if (misuse_) {
    misuse_(message);
    return false;
  }
  std::fprintf(stderr, "gpu device: %s\n", message.c_str());
#ifndef NDEBUG
  std::abort();  // wrong use stops a debug build where it happens
#endif
  return false;
}

}  // namespace tl::gpu::gl
