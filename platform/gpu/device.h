#pragma once
// Device: the rendering device that every scene and layer draws through. It has
// the shape of a Direct3D 9 device (the drawing code was written for one) and
// runs on OpenGL 3.3 core.
//
// Using it:
//   auto made = gpu::CreateHeadlessDevice(640, 480);      // or a window back end
//   if (!made) { report(made.error()); return; }
//   gpu::Device& device = **made;
//   auto texture = device.CreateTextureFromPixels(w, h, 1, gpu::Format::A8R8G8B8, bytes, pitch);
//   device.BeginScene();
//   device.Clear(gpu::ClearFlags::Target, 0xFF000000, 1.0f);
//   device.SetRenderState(gpu::RenderState::Lighting, false);   // states persist
//   device.SetTexture(0, texture);
//   device.SetFVF(gpu::Fvf::XyzRhw | gpu::Fvf::Diffuse | gpu::Fvf::Tex1);
//   device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, vertexBytes, 28);
//   device.EndScene();
//   device.Present();
//
// Conventions (docs/device.md explains them with examples):
// - A real state machine: every state keeps its value until set again; a new
//   device and a Reset start from the Direct3D 9 defaults (state_defaults.cpp).
// - Matrices are row-vector (p' = p × M, A × B applies A first), depth runs
//   from 0 (near) to 1 (far).
// - Screen space has (0, 0) at the top-left corner of the render target, y down,
//   pixel centres on integer coordinates. Pre-transformed (XyzRhw) vertices are
//   in these pixels: a rectangle from (x, y) to (x + 1, y + 1) covers pixel (x, y).
// - Front faces run clockwise on the screen; Cull::CounterClockwise (the
//   default) removes the others.
// - Texture coordinate v = 0 is the top row of a picture and of a render
//   target alike, so nothing drawn through a render target needs flipping.
// - Texture stages: a stage's TEXTURE argument reads (1, 1, 1, 1) when the
//   stage has no texture.
// - Wrong use (a draw from a locked buffer, a draw outside a scene, a buffer too
//   small for the draw) is reported to the misuse handler and the call does
//   nothing; the default handler stops a debug build with the message.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/gpu/device_types.h"
#include "platform/gpu/resources.h"
#include "platform/math/types.h"

namespace tl::gpu {

struct PresentParameters {
  int width = 0;  // back-buffer size in pixels
  int height = 0;
  bool autoDepthStencil = true;  // a D16 depth surface of the back buffer's size
  int presentationInterval = 1;  // vertical blanks per present (window back ends)
};

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};

using MisuseHandler = std::function<void(std::string_view message)>;

class Device {
 public:
  virtual ~Device() = default;

  // ---- Resources (nullptr when the size, format or usage cannot be made) ----
  // levels: 0 makes the full mip chain down to 1 × 1.
  virtual std::shared_ptr<Texture> CreateTexture(int width, int height, int levels, Usage usage, Format format) = 0;
  // Level 0 from `texels` (rows of `pitch` bytes, top row first); further
  // levels are filtered from it.
  virtual std::shared_ptr<Texture> CreateTextureFromPixels(int width, int height, int levels, Format format,
                                                           std::span<const std::byte> texels, std::size_t pitch) = 0;
  virtual std::shared_ptr<VertexBuffer> CreateVertexBuffer(std::size_t bytes, Usage usage) = 0;
  virtual std::shared_ptr<IndexBuffer> CreateIndexBuffer(std::size_t bytes, Usage usage) = 0;

  // ---- Frame ----
  virtual CooperativeLevel TestCooperativeLevel() = 0;
  // Back to the defaults of every state with a new back buffer. Allowed when
  // the level is Ok or NotReset; false otherwise or when the size is unusable.
  virtual bool Reset(const PresentParameters& parameters) = 0;
  virtual bool BeginScene() = 0;
  virtual bool EndScene() = 0;
  // Shows the back buffer (a window back end) and closes the frame's statistics.
  // False while the device is lost.
  virtual bool Present() = 0;
  // Clears the whole current render target and/or the depth surface.
  virtual void Clear(std::uint32_t clearFlags, Argb color, float z) = 0;

  // ---- States ----
  // Values are enums of device_types.h, bool, Argb or other integers; float
  // states take floats.
  template <class V>
  void SetRenderState(RenderState state, V value) {
    SetRenderStateValue(state, ToStateValue(value));
  }
  virtual void SetRenderStateValue(RenderState state, std::uint32_t value) = 0;
  virtual std::uint32_t GetRenderState(RenderState state) const = 0;

  template <class V>
  void SetTextureStageState(int stage, StageState state, V value) {
    SetTextureStageStateValue(stage, state, ToStateValue(value));
  }
  virtual void SetTextureStageStateValue(int stage, StageState state, std::uint32_t value) = 0;
  virtual std::uint32_t GetTextureStageState(int stage, StageState state) const = 0;

  template <class V>
  void SetSamplerState(int sampler, SamplerState state, V value) {
    SetSamplerStateValue(sampler, state, ToStateValue(value));
  }
  virtual void SetSamplerStateValue(int sampler, SamplerState state, std::uint32_t value) = 0;
  virtual std::uint32_t GetSamplerState(int sampler, SamplerState state) const = 0;

  virtual void SetTransform(TransformType type, const Matrix& matrix) = 0;
  virtual Matrix GetTransform(TransformType type) const = 0;

  virtual void SetTexture(int stage, std::shared_ptr<Texture> texture) = 0;  // nullptr: none
  virtual std::shared_ptr<Texture> GetTexture(int stage) const = 0;

  // Lights in world space. Only directional lights are drawn.
  virtual void SetLight(int index, const Light& light) = 0;
  virtual Light GetLight(int index) const = 0;
  virtual void LightEnable(int index, bool enable) = 0;
  virtual bool GetLightEnable(int index) const = 0;
  virtual void SetMaterial(const Material& material) = 0;
  virtual Material GetMaterial() const = 0;

  // ---- Render targets ----
  // Render target 0 only; the viewport becomes the whole new target.
  virtual bool SetRenderTarget(int index, std::shared_ptr<Surface> surface) = 0;
  virtual std::shared_ptr<Surface> GetRenderTarget(int index) const = 0;
  virtual bool SetDepthStencilSurface(std::shared_ptr<Surface> surface) = 0;  // nullptr: none
  virtual std::shared_ptr<Surface> GetDepthStencilSurface() const = 0;
  virtual std::shared_ptr<Surface> GetBackBuffer() const = 0;
  virtual Viewport GetViewport() const = 0;

  // ---- Geometry and draws ----
  virtual void SetFVF(FvfFlags fvf) = 0;
  virtual FvfFlags GetFVF() const = 0;
  virtual void SetStreamSource(std::shared_ptr<VertexBuffer> buffer, std::size_t offset, std::size_t stride) = 0;
  virtual void SetIndices(std::shared_ptr<IndexBuffer> buffer) = 0;
  // Each returns false (and draws nothing) for wrong use; while the device is
  // lost they return true and draw nothing.
  virtual bool DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
  virtual bool DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minVertex,
                                    std::uint32_t vertexCount, std::uint32_t startIndex,
                                    std::uint32_t primitiveCount) = 0;
  // Draws from CPU memory in the current FVF; leaves no stream source set.
  virtual bool DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, std::span<const std::byte> vertices,
                               std::size_t stride) = 0;

  // ---- Information ----
  virtual Caps GetCaps() const = 0;
  // Counts of the last presented frame, and of the frame in progress.
  virtual FrameStats LastFrameStats() const = 0;
  virtual FrameStats CurrentFrameStats() const = 0;

  // ---- Misuse and tests ----
  virtual void SetMisuseHandler(MisuseHandler handler) = 0;
  // Puts the device into `level` as if the platform had reported a lost
  // context (Lost) or a usable one again (NotReset), so that recovery can be tested.
  virtual void SimulateCooperativeLevel(CooperativeLevel level) = 0;

 protected:
  template <class V>
  static std::uint32_t ToStateValue(V value) {
    if constexpr (std::is_same_v<V, bool>) {
      return value ? 1u : 0u;
    } else if constexpr (std::is_enum_v<V>) {
      return static_cast<std::uint32_t>(value);
    } else if constexpr (std::is_same_v<V, float>) {
      return std::bit_cast<std::uint32_t>(value);
    } else {
      static_assert(std::is_integral_v<V>, "state values are enums, bool, integers or float");
      return static_cast<std::uint32_t>(value);
    }
  }
};

// A float state (bump matrix, luminance scale) read back as a float.
inline float StateAsFloat(std::uint32_t value) { return std::bit_cast<float>(value); }

}  // namespace tl::gpu
