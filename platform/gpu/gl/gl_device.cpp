#include "platform/gpu/gl/gl_device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gpu/gl/ffp_shader.h"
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

constexpr std::size_t I(auto e) { return static_cast<std::size_t>(e); }

int FullMipCount(int width, int height) {
  int levels = 1;
  for (int size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

GLenum GlBlend(std::uint32_t blend) {
  switch (static_cast<Blend>(blend)) {
    case Blend::Zero:
      return GL_ZERO;
    case Blend::One:
      return GL_ONE;
    case Blend::SrcColor:
      return GL_SRC_COLOR;
    case Blend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
      return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
      return GL_DST_COLOR;
    case Blend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat:
      return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor:
      return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
      return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  return GL_ONE;
}

GLenum GlBlendEquation(std::uint32_t op) {
  switch (static_cast<BlendOp>(op)) {
    case BlendOp::Add:
      return GL_FUNC_ADD;
    case BlendOp::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
      return GL_MIN;
    case BlendOp::Max:
      return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum GlCompare(std::uint32_t compare) {
  switch (static_cast<Compare>(compare)) {
    case Compare::Never:
      return GL_NEVER;
    case Compare::Less:
      return GL_LESS;
    case Compare::Equal:
      return GL_EQUAL;
    case Compare::LessEqual:
      return GL_LEQUAL;
    case Compare::Greater:
      return GL_GREATER;
    case Compare::NotEqual:
      return GL_NOTEQUAL;
    case Compare::GreaterEqual:
      return GL_GEQUAL;
    case Compare::Always:
      return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

GLint GlAddress(std::uint32_t address) {
  switch (static_cast<TextureAddress>(address)) {
    case TextureAddress::Wrap:
      return GL_REPEAT;
    case TextureAddress::Mirror:
      return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
      return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border:
      return GL_CLAMP_TO_BORDER;
  }
  return GL_REPEAT;
}

GLint GlMinFilter(std::uint32_t min, std::uint32_t mip) {
  const bool linear = min == static_cast<std::uint32_t>(TextureFilter::Linear);
  switch (static_cast<TextureFilter>(mip)) {
    case TextureFilter::Point:
      return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case TextureFilter::Linear:
      return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    case TextureFilter::None:
      break;
  }
  return linear ? GL_LINEAR : GL_NEAREST;
}

GLenum GlPrimitive(PrimitiveType type) {
  return type == PrimitiveType::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
}

std::uint32_t VerticesFor(PrimitiveType type, std::uint32_t primitives) {
  return type == PrimitiveType::TriangleStrip ? primitives + 2 : primitives * 3;
}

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

bool ProgramState(RenderState state) {
  switch (state) {
    case RenderState::Lighting:
    case RenderState::SpecularEnable:
    case RenderState::ShadeMode:
    case RenderState::AlphaTestEnable:
    case RenderState::AlphaFunc:
    case RenderState::ColorVertex:
    case RenderState::DiffuseMaterialSource:
    case RenderState::SpecularMaterialSource:
    case RenderState::AmbientMaterialSource:
    case RenderState::EmissiveMaterialSource:
    case RenderState::LocalViewer:
    case RenderState::NormalizeNormals:
      return true;
    default:
      return false;
  }
}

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
  auto image = std::make_shared<GlImage>(context_, Format::A8R8G8B8, parameters.width, parameters.height, 1,
                                         Usage::RenderTarget);
  backBuffer_ = std::make_shared<GlSurface>(std::move(image), 0, nullptr);
  autoDepth_.reset();
  if (parameters.autoDepthStencil)
    autoDepth_ =
        std::make_shared<GlSurface>(std::make_shared<GlDepthBuffer>(context_, parameters.width, parameters.height));
  return true;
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
  const int full = FullMipCount(width, height);
  const int count = levels == 0 ? full : std::min(levels, full);
  return std::make_shared<GlTexture>(std::make_shared<GlImage>(context_, format, width, height, count, usage));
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
  // A window back end shows the back buffer through the device's framebuffer.
  attachedColor_ = backBuffer_->Image();
  attachedLevel_ = 0;
  context_->Cache().BindReadFramebuffer(framebuffer_);
  context_->Cache().BindDrawFramebuffer(framebuffer_);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, attachedColor_->Name(), 0);
  if (!context_->Present(framebuffer_, parameters_.width, parameters_.height)) {
    level_ = CooperativeLevel::Lost;
    return false;
  }
  TakeGlCounts();
  lastStats_ = stats_;
  stats_ = {};
  return true;
}

void GlDevice::Clear(std::uint32_t clearFlags, Argb color, float z) {
  if (level_ != CooperativeLevel::Ok) return;
  context_->MakeCurrent();
  BindTarget();
  GLbitfield mask = 0;
  if (clearFlags & ClearFlags::Target) mask |= GL_COLOR_BUFFER_BIT;
  // Clearing depth with no depth surface bound changes nothing (the drawing
  // code does it while rendering off-screen).
  if ((clearFlags & ClearFlags::ZBuffer) && depthSurface_) mask |= GL_DEPTH_BUFFER_BIT;
  if (mask == 0) return;
  context_->Cache().SetClearMasks(mask & GL_COLOR_BUFFER_BIT, mask & GL_DEPTH_BUFFER_BIT);
  const ColorValue c = ArgbToColor(color);
  glClearColor(c.r, c.g, c.b, c.a);
  glClearDepth(std::clamp(z, 0.0f, 1.0f));
  glClear(mask);
  TakeGlCounts();
}

// ---- States ----

void GlDevice::SetRenderStateValue(RenderState state, std::uint32_t value) {
  if (I(state) >= kRenderStateCount) {
    Misuse("SetRenderState: unknown state");
    return;
  }
  std::uint32_t& slot = states_.render[I(state)];
  if (slot == value) return;
  slot = value;
  if (ProgramState(state)) programDirty_ = true;
  switch (state) {
    case RenderState::Ambient:
      Bump(kLightingGroup);
      break;
    case RenderState::TextureFactor:
    case RenderState::AlphaRef:
      Bump(kPixelGroup);
      break;
    default:
      break;
  }
}

std::uint32_t GlDevice::GetRenderState(RenderState state) const {
  return I(state) < kRenderStateCount ? states_.render[I(state)] : 0;
}

void GlDevice::SetTextureStageStateValue(int stage, StageState state, std::uint32_t value) {
  if (stage < 0 || stage >= kMaxTextureStages || I(state) >= kStageStateCount) {
    Misuse("SetTextureStageState: stage " + std::to_string(stage) + " or its state is unknown");
    return;
  }
  std::uint32_t& slot = states_.stage[I(stage)][I(state)];
  if (slot == value) return;
  slot = value;
  switch (state) {
    case StageState::BumpEnvMat00:
    case StageState::BumpEnvMat01:
    case StageState::BumpEnvMat10:
    case StageState::BumpEnvMat11:
    case StageState::BumpEnvLScale:
    case StageState::BumpEnvLOffset:
      Bump(kPixelGroup);
      break;
    default:
      programDirty_ = true;
      break;
  }
}

std::uint32_t GlDevice::GetTextureStageState(int stage, StageState state) const {
  if (stage < 0 || stage >= kMaxTextureStages || I(state) >= kStageStateCount) return 0;
  return states_.stage[I(stage)][I(state)];
}

void GlDevice::SetSamplerStateValue(int sampler, SamplerState state, std::uint32_t value) {
  if (sampler < 0 || sampler >= kMaxTextureStages || I(state) >= kSamplerStateCount) {
    Misuse("SetSamplerState: sampler " + std::to_string(sampler) + " or its state is unknown");
    return;
  }
  std::uint32_t& slot = states_.sampler[I(sampler)][I(state)];
  if (slot == value) return;
  slot = value;
  samplerFor_[I(sampler)] = 0;
}

std::uint32_t GlDevice::GetSamplerState(int sampler, SamplerState state) const {
  if (sampler < 0 || sampler >= kMaxTextureStages || I(state) >= kSamplerStateCount) return 0;
  return states_.sampler[I(sampler)][I(state)];
}

void GlDevice::SetTransform(TransformType type, const Matrix& matrix) {
  if (I(type) >= kTransformCount) {
    Misuse("SetTransform: unknown transform");
    return;
  }
  states_.transform[I(type)] = matrix;
  switch (type) {
    case TransformType::World:
    case TransformType::Projection:
      Bump(kTransformGroup);
      break;
    case TransformType::View:
      Bump(kTransformGroup);
      Bump(kLightingGroup);  // lights are handed over in camera space
      break;
    default:
      Bump(kTexMatrixGroup);
      break;
  }
}

Matrix GlDevice::GetTransform(TransformType type) const {
  return I(type) < kTransformCount ? states_.transform[I(type)] : Matrix{};
}

void GlDevice::SetTexture(int stage, std::shared_ptr<Texture> texture) {
  if (stage < 0 || stage >= kMaxTextureStages) {
    Misuse("SetTexture: no stage " + std::to_string(stage));
    return;
  }
  if (texture) {
    auto* gl = dynamic_cast<GlTexture*>(texture.get());
    if (!gl || &gl->Image()->Context() != context_.get()) {
      Misuse("SetTexture: the texture was made by another device");
      return;
    }
  }
  auto& slot = textures_[I(stage)];
  if ((slot == nullptr) != (texture == nullptr)) programDirty_ = true;
  slot = std::move(texture);
}

std::shared_ptr<Texture> GlDevice::GetTexture(int stage) const {
  return stage >= 0 && stage < kMaxTextureStages ? textures_[I(stage)] : nullptr;
}

void GlDevice::SetLight(int index, const Light& light) {
  if (index < 0 || index >= kMaxLights) {
    Misuse("SetLight: no light " + std::to_string(index));
    return;
  }
  states_.lights[I(index)] = light;
  programDirty_ = true;  // the count of directional lights may change
  Bump(kLightingGroup);
}

Light GlDevice::GetLight(int index) const {
  return index >= 0 && index < kMaxLights ? states_.lights[I(index)] : Light{};
}

void GlDevice::LightEnable(int index, bool enable) {
  if (index < 0 || index >= kMaxLights) {
    Misuse("LightEnable: no light " + std::to_string(index));
    return;
  }
  if (states_.lightEnabled[I(index)] == enable) return;
  states_.lightEnabled[I(index)] = enable;
  programDirty_ = true;
  Bump(kLightingGroup);
}

bool GlDevice::GetLightEnable(int index) const {
  return index >= 0 && index < kMaxLights && states_.lightEnabled[I(index)];
}

void GlDevice::SetMaterial(const Material& material) {
  states_.material = material;
  Bump(kLightingGroup);
}

int GlDevice::EnabledDirectionalLights() const {
  int n = 0;
  for (int i = 0; i < kMaxLights; ++i)
    if (states_.lightEnabled[I(i)] && states_.lights[I(i)].type == LightType::Directional) ++n;
  return n;
}

// ---- Render targets ----

bool GlDevice::SetRenderTarget(int index, std::shared_ptr<Surface> surface) {
  if (index != 0) return Misuse("SetRenderTarget: only render target 0 exists");
  auto* gl = dynamic_cast<GlSurface*>(surface.get());
  if (!gl || !gl->Image()) return Misuse("SetRenderTarget: render target 0 needs a colour surface");
  if (&gl->Image()->Context() != context_.get())
    return Misuse("SetRenderTarget: the surface belongs to another device");
  if (gl != backBuffer_.get() && gl->Image()->GetUsage() != Usage::RenderTarget)
    return Misuse("SetRenderTarget: the texture was not made as a render target");
  renderTarget_ = std::static_pointer_cast<GlSurface>(std::move(surface));
  const SurfaceDesc d = renderTarget_->Desc();
  viewport_ = {0, 0, d.width, d.height, 0, 1};
  Bump(kScreenGroup);
  return true;
}

std::shared_ptr<Surface> GlDevice::GetRenderTarget(int index) const { return index == 0 ? renderTarget_ : nullptr; }

bool GlDevice::SetDepthStencilSurface(std::shared_ptr<Surface> surface) {
  if (!surface) {
    depthSurface_.reset();
    return true;
  }
  auto* gl = dynamic_cast<GlSurface*>(surface.get());
  if (!gl || !gl->Depth()) return Misuse("SetDepthStencilSurface: the surface is not a depth surface");
  depthSurface_ = std::static_pointer_cast<GlSurface>(std::move(surface));
  return true;
}

// ---- Geometry ----

void GlDevice::SetFVF(FvfFlags fvf) {
  if (fvf == fvf_) return;
  fvf_ = fvf;
  programDirty_ = true;
}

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

bool GlDevice::ValidFvf(FvfFlags fvf) const {
  const FvfFlags position = fvf & Fvf::PositionMask;
  return (fvf & ~Fvf::Known) == 0 && (position == Fvf::Xyz || position == Fvf::XyzRhw) &&
         ((fvf & Fvf::TexCountMask) >> Fvf::TexCountShift) <= Fvf::kMaxTexCoordSets;
}

bool GlDevice::CheckDrawable(const char* call) {
  if (!inScene_) return Misuse(std::string(call) + ": drawing outside BeginScene/EndScene");
  if (!ValidFvf(fvf_)) return Misuse(std::string(call) + ": the vertex format is not one the device draws");
  for (int s = 0; s < kMaxTextureStages; ++s) {
    auto* texture = static_cast<GlTexture*>(textures_[I(s)].get());
    if (texture && texture->IsLocked())
      return Misuse(std::string(call) + ": the texture of stage " + std::to_string(s) + " is locked");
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

void GlDevice::BindTarget() {
  GlStateCache& cache = context_->Cache();
  cache.BindDrawFramebuffer(framebuffer_);
  if (attachedColor_ != renderTarget_->Image() || attachedLevel_ != renderTarget_->Level()) {
    attachedColor_ = renderTarget_->Image();
    attachedLevel_ = renderTarget_->Level();
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, attachedColor_->Name(),
                           attachedLevel_);
  }
  std::shared_ptr<GlDepthBuffer> depth = depthSurface_ ? depthSurface_->Depth() : nullptr;
  if (!depthAttachmentKnown_ || attachedDepth_ != depth) {
    attachedDepth_ = depth;
    depthAttachmentKnown_ = true;
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth ? depth->Name() : 0);
  }
  cache.Viewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
}

void GlDevice::ApplyFixedState() {
  GlStateCache& cache = context_->Cache();
  BlendState blend;
  blend.enable = Render(RenderState::AlphaBlendEnable) != 0;
  blend.src = GlBlend(Render(RenderState::SrcBlend));
  blend.dst = GlBlend(Render(RenderState::DestBlend));
  blend.equation = GlBlendEquation(Render(RenderState::BlendOp));
  blend.color = Render(RenderState::BlendFactor);
  cache.SetBlend(blend);

  DepthState depth;
  depth.test = Render(RenderState::ZEnable) != 0 && depthSurface_ != nullptr;
  depth.write = Render(RenderState::ZWriteEnable) != 0;
  depth.func = GlCompare(Render(RenderState::ZFunc));
  cache.SetDepth(depth);

  // Screen space equals GL's window space here (see the class comment), where
  // GL calls a clockwise screen triangle counter-clockwise: GL's front faces
  // (GL_CCW) are the clockwise ones on the screen.
  RasterState raster;
  const std::uint32_t cull = Render(RenderState::CullMode);
  raster.cull = cull != static_cast<std::uint32_t>(Cull::None);
  raster.cullFace = cull == static_cast<std::uint32_t>(Cull::Clockwise) ? GL_FRONT : GL_BACK;
  raster.colorMask = static_cast<std::uint8_t>(Render(RenderState::ColorWriteEnable) & 0xF);
  cache.SetRaster(raster);
}

bool GlDevice::ApplyProgram() {
  if (passHook_ && (programDirty_ || program_ == nullptr)) {
    const GlPassHook::Choice choice = passHook_->Program(states_, fvf_, EnabledDirectionalLights());
    if (!choice.program) return Misuse("effect program: " + choice.error);
    if (choice.compiled) ++stats_.programsCompiled;
    if (program_ != choice.program) ++stats_.programSwitches;
    program_ = choice.program;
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

GLuint GlDevice::SamplerObject(int sampler) {
  if (samplerFor_[I(sampler)] != 0) return samplerFor_[I(sampler)];
  const auto& s = states_.sampler[I(sampler)];
  auto field = [&](SamplerState state) -> std::uint64_t { return s[I(state)] & 0xF; };
  const std::uint64_t bits = field(SamplerState::AddressU) | field(SamplerState::AddressV) << 4 |
                             field(SamplerState::MagFilter) << 8 | field(SamplerState::MinFilter) << 12 |
                             field(SamplerState::MipFilter) << 16 |
                             std::uint64_t{s[I(SamplerState::BorderColor)]} << 32;
  GLuint& object = samplerObjects_[bits];
  if (object == 0) {
    glGenSamplers(1, &object);
    glSamplerParameteri(object, GL_TEXTURE_WRAP_S, GlAddress(s[I(SamplerState::AddressU)]));
    glSamplerParameteri(object, GL_TEXTURE_WRAP_T, GlAddress(s[I(SamplerState::AddressV)]));
    glSamplerParameteri(
        object, GL_TEXTURE_MAG_FILTER,
        s[I(SamplerState::MagFilter)] == static_cast<std::uint32_t>(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER,
                        GlMinFilter(s[I(SamplerState::MinFilter)], s[I(SamplerState::MipFilter)]));
    glSamplerParameterfv(object, GL_TEXTURE_BORDER_COLOR, Rgba(ArgbToColor(s[I(SamplerState::BorderColor)])).data());
  }
  samplerFor_[I(sampler)] = object;
  return object;
}

void GlDevice::BindTexturesAndSamplers() {
  GlStateCache& cache = context_->Cache();
  for (int s = 0; s < kMaxTextureStages; ++s) {
    auto* texture = static_cast<GlTexture*>(textures_[I(s)].get());
    if (!texture) continue;  // the program reads white instead
    cache.BindTexture(s, texture->Image()->Name());
    cache.BindSampler(s, SamplerObject(s));
  }
}

void GlDevice::ApplyLayout(GLuint buffer, std::size_t offset, std::size_t stride) {
  const Layout wanted{buffer, offset, stride, fvf_, context_->Cache().BufferDeletions()};
  if (layoutKnown_ && appliedLayout_ == wanted) return;
  context_->Cache().BindArrayBuffer(buffer);
  const auto gstride = static_cast<GLsizei>(stride);
  std::size_t at = offset;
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

bool GlDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  if (level_ != CooperativeLevel::Ok) return true;
  if (!CheckDrawable("DrawPrimitive")) return false;
  if (!stream_) return Misuse("DrawPrimitive: no stream source");
  if (stream_->IsLocked()) return Misuse("DrawPrimitive: the vertex buffer is locked");
  const std::size_t vertexSize = FvfStride(fvf_);
  if (streamStride_ < vertexSize) return Misuse("DrawPrimitive: the stride is smaller than the vertex format");
  if (primitiveCount == 0) return true;
  const std::uint64_t last = std::uint64_t{startVertex} + VerticesFor(type, primitiveCount) - 1;
  if (streamOffset_ + last * streamStride_ + vertexSize > stream_->Size())
    return Misuse("DrawPrimitive: the vertex buffer is too small for the draw");
  context_->MakeCurrent();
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
  auto inside = [&](std::uint16_t maxIndex) {
    const std::int64_t last = std::int64_t{baseVertex} + maxIndex;
    return baseVertex >= 0 && last < static_cast<std::int64_t>(vertices);
  };
  if (!inside(indices_->MaxIndex()) && !inside(indices_->MaxIndex(startIndex, indexCount)))
    return Misuse("DrawIndexedPrimitive: an index points past the end of the vertex buffer");
  context_->MakeCurrent();
  BindTarget();
  ApplyFixedState();
  if (!ApplyProgram()) return false;
  UploadUniforms();
  BindTexturesAndSamplers();
  ApplyLayout(stream_->Buffer().Name(), streamOffset_, streamStride_);
  context_->Cache().BindElementBuffer(indices_->Buffer().Name());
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
  const std::uint64_t bytes = (count - 1) * stride + vertexSize;
  if (bytes > vertices.size()) return Misuse("DrawPrimitiveUP: fewer vertex bytes than the draw needs");
  context_->MakeCurrent();
  BindTarget();
  ApplyFixedState();
  if (!ApplyProgram()) return false;
  UploadUniforms();
  BindTexturesAndSamplers();
  // Fresh storage every time (orphaning): no wait for the draws still reading the last contents.
  context_->Cache().BindArrayBuffer(userBuffer_);
  userBufferSize_ = std::max(userBufferSize_, static_cast<std::size_t>(bytes));
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(userBufferSize_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  context_->bytesUploaded += bytes;
  ApplyLayout(userBuffer_, 0, stride);
  glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
  stream_.reset();  // as there: a draw from memory leaves no stream source
  Count(type, primitiveCount);
  return true;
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
