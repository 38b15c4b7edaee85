#pragma once
// GlDevice: the Device over an OpenGL 3.3 core context. Back ends differ only
// in the GlContext they hand it.
//
// Every render target is a GL texture drawn through one framebuffer object,
// with row 0 at the top of the picture (the vertex stage negates y). So
// pictures, render targets and read-backs share one orientation. The back
// buffer is such a texture too, which a window back end copies flipped into
// the window when it presents, unless it has the window's size: then it is
// the window's own framebuffer (row 0 at the bottom), drawn with GL's clip
// origin at the upper left and the viewport turned, so that the same
// geometry lands on the same pixels, upright, and Present only swaps. The
// window has no depth buffer: the first draw of a frame that tests depth on
// the back buffer carries the frame so far into the texture, and the device
// stays there while frames keep testing depth.
//
// The members are defined by concern: gl_device.cpp (creation, resources, the
// frame), gl_device_states.cpp (states, transforms, textures, lights),
// gl_device_targets.cpp (render target and depth surface), gl_device_draw.cpp
// (draws, vertex layout, program choice), gl_device_fixed_state.cpp (GL's
// blend, depth and raster state, samplers) and gl_device_uniforms.cpp.

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <unordered_map>

#include "platform/base/expected.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gl/ffp_key.h"
#include "platform/gpu/gl/gl_context.h"
#include "platform/gpu/gl/gl_pass_hook.h"
#include "platform/gpu/gl/gl_program.h"
#include "platform/gpu/gl/gl_resources.h"
#include "platform/gpu/state_defaults.h"

namespace tl::gpu::gl {

class GlDevice final : public Device {
 public:
  static Expected<std::unique_ptr<Device>> Create(std::shared_ptr<GlContext> context,
                                                  const PresentParameters& parameters);
  ~GlDevice() override;

  std::shared_ptr<Texture> CreateTexture(int width, int height, int levels, Usage usage, Format format) override;
  std::shared_ptr<Texture> CreateTextureFromPixels(int width, int height, int levels, Format format,
                                                   std::span<const std::byte> texels, std::size_t pitch) override;
  std::shared_ptr<VertexBuffer> CreateVertexBuffer(std::size_t bytes, Usage usage) override;
  std::shared_ptr<IndexBuffer> CreateIndexBuffer(std::size_t bytes, Usage usage) override;

  CooperativeLevel TestCooperativeLevel() override { return level_; }
  bool Reset(const PresentParameters& parameters) override;
  bool BeginScene() override;
  bool EndScene() override;
  bool Present() override;
  void Clear(std::uint32_t clearFlags, Argb color, float z) override;

  void SetRenderStateValue(RenderState state, std::uint32_t value) override;
  std::uint32_t GetRenderState(RenderState state) const override;
  void SetTextureStageStateValue(int stage, StageState state, std::uint32_t value) override;
  std::uint32_t GetTextureStageState(int stage, StageState state) const override;
  void SetSamplerStateValue(int sampler, SamplerState state, std::uint32_t value) override;
  std::uint32_t GetSamplerState(int sampler, SamplerState state) const override;
  void SetTransform(TransformType type, const Matrix& matrix) override;
  Matrix GetTransform(TransformType type) const override;
  void SetTexture(int stage, std::shared_ptr<Texture> texture) override;
  std::shared_ptr<Texture> GetTexture(int stage) const override;
  void SetLight(int index, const Light& light) override;
  Light GetLight(int index) const override;
  void LightEnable(int index, bool enable) override;
  bool GetLightEnable(int index) const override;
  void SetMaterial(const Material& material) override;
  Material GetMaterial() const override { return states_.material; }

  bool SetRenderTarget(int index, std::shared_ptr<Surface> surface) override;
  std::shared_ptr<Surface> GetRenderTarget(int index) const override;
  bool SetDepthStencilSurface(std::shared_ptr<Surface> surface) override;
  std::shared_ptr<Surface> GetDepthStencilSurface() const override { return depthSurface_; }
  std::shared_ptr<Surface> GetBackBuffer() const override { return backBuffer_; }
  Viewport GetViewport() const override { return viewport_; }

  void SetFVF(FvfFlags fvf) override;
  FvfFlags GetFVF() const override { return fvf_; }
  void SetStreamSource(std::shared_ptr<VertexBuffer> buffer, std::size_t offset, std::size_t stride) override;
  void SetIndices(std::shared_ptr<IndexBuffer> buffer) override;
  bool DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
  bool DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minVertex,
                            std::uint32_t vertexCount, std::uint32_t startIndex, std::uint32_t primitiveCount) override;
  bool DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, std::span<const std::byte> vertices,
                       std::size_t stride) override;

  Caps GetCaps() const override { return caps_; }
  FrameStats LastFrameStats() const override { return lastStats_; }
  FrameStats CurrentFrameStats() const override;
  void SetMisuseHandler(MisuseHandler handler) override { misuse_ = std::move(handler); }
  void SimulateCooperativeLevel(CooperativeLevel level) override { level_ = level; }

  // For effects (gl_effect.cpp): while `hook` is set, draws run its programs;
  // nullptr returns to the fixed-function ones.
  void SetPassHook(GlPassHook* hook) {
    passHook_ = hook;
    programDirty_ = true;
  }
  void ReportMisuse(const std::string& message) { Misuse(message); }
  const std::shared_ptr<GlContext>& Context() const { return context_; }
  // Whether the back buffer is the window's own framebuffer (see above).
  bool DrawsIntoWindow() const { return drawsIntoWindow_; }

 private:
  explicit GlDevice(std::shared_ptr<GlContext> context);
  bool CreateBackBuffer(const PresentParameters& parameters);
  // The back buffer's image: the window's framebuffer while it has the
  // window's size and the last frame did not test depth, else a texture.
  void ChooseBackBufferImage();
  // The back buffer's texture, made when first needed.
  const std::shared_ptr<GlImage>& TextureBackImage();
  // Before a draw: a draw that tests depth on the back buffer moves the frame
  // out of the window, which has no depth buffer.
  void LeaveWindowIfDepthIsTested();
  void MoveFrameOutOfWindow();
  // Level `level` of `image` as the colour of the device's framebuffer, bound for drawing.
  void AttachColor(std::shared_ptr<GlImage> image, int level);
  void RestoreDefaultStates();
  // Reports wrong use; always returns false so callers can `return Misuse(...)`.
  bool Misuse(const std::string& message);
  void TakeGlCounts();
  // At Present: waits until the frame presented before is drawn, and marks this one.
  void WaitForPreviousFrame();

  // The steps of every draw, in order.
  bool ValidFvf(FvfFlags fvf) const;
  bool CheckDrawable(const char* call);
  void BindTarget();
  void ApplyFixedState();
  bool ApplyProgram();
  void UploadUniforms();
  void BindTexturesAndSamplers();
  GLuint SamplerObject(int sampler);
  void ApplyLayout(GLuint buffer, std::size_t offset, std::size_t stride);
  void Count(PrimitiveType type, std::uint32_t primitiveCount);

  void Bump(UniformGroup group) { ++versions_[group]; }
  std::uint32_t Render(RenderState state) const { return states_.render[static_cast<std::size_t>(state)]; }
  int EnabledDirectionalLights() const;

  std::shared_ptr<GlContext> context_;
  PresentParameters parameters_{};
  StateTables states_{};
  std::array<std::shared_ptr<Texture>, kMaxTextureStages> textures_{};
  FvfFlags fvf_ = 0;
  std::shared_ptr<GlVertexBuffer> stream_;
  std::size_t streamOffset_ = 0, streamStride_ = 0;
  std::shared_ptr<GlIndexBuffer> indices_;
  std::shared_ptr<GlSurface> backBuffer_, autoDepth_, renderTarget_, depthSurface_;
  // The back buffer is the window's framebuffer.
  bool drawsIntoWindow_ = false;
  // Whether a draw of this frame, or of the last one, tested depth on the back buffer.
  bool depthTestedThisFrame_ = false, depthTestedLastFrame_ = false;
  // The back buffer's images, each made when first needed.
  std::shared_ptr<GlImage> windowImage_, textureImage_;
  Viewport viewport_{};
  CooperativeLevel level_ = CooperativeLevel::Ok;
  bool inScene_ = false;
  Caps caps_{};
  MisuseHandler misuse_;

  // GL objects of the device.
  GLuint vertexArray_ = 0, framebuffer_ = 0, userBuffer_ = 0;
  std::size_t userBufferSize_ = 0;
  std::shared_ptr<GlImage> attachedColor_;
  int attachedLevel_ = -1;
  std::shared_ptr<GlDepthBuffer> attachedDepth_;
  bool depthAttachmentKnown_ = false;
  struct Layout {
    GLuint buffer = 0;
    std::size_t offset = 0, stride = 0;
    FvfFlags fvf = 0;
    std::uint64_t bufferDeletions = 0;
    bool operator==(const Layout&) const = default;
  } appliedLayout_{};
  bool layoutKnown_ = false;

  // Programs by key; the current one and whether the key must be rebuilt.
  std::unordered_map<FfpKey, std::unique_ptr<GlProgram>, FfpKeyHash> programs_;
  GlProgram* program_ = nullptr;
  bool programDirty_ = true;
  GlPassHook* passHook_ = nullptr;
  std::array<std::uint64_t, kUniformGroupCount> versions_{};
  std::unordered_map<std::uint64_t, GLuint> samplerObjects_;
  std::array<GLuint, kMaxTextureStages> samplerFor_{};  // 0: recompute from the states

  FrameStats stats_{}, lastStats_{};
  // Set at the last Present: done once that frame has been drawn.
  GLsync previousFrame_ = nullptr;
};

}  // namespace tl::gpu::gl
