// The two cases drawn through the device, as the drawing code would: states
// set for each draw, a dynamic vertex buffer locked and rewritten every frame.

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "bench/gpu/bench_scene.h"
#include "bench/gpu/frames.h"
#include "platform/gpu/device.h"
#include "platform/gpu/headless.h"

namespace tl::bench {
namespace {

using namespace tl::gpu;

std::shared_ptr<Texture> MakeTexture(Device& device, int width, int height, const std::vector<std::uint32_t>& texels) {
  return device.CreateTextureFromPixels(width, height, 1, Format::A8R8G8B8, std::as_bytes(std::span(texels)),
                                        static_cast<std::size_t>(width) * 4);
}

template <class T>
void Fill(VertexBuffer& buffer, std::span<const T> data) {
  std::span<std::byte> bytes = buffer.Lock();
  std::memcpy(bytes.data(), data.data(), data.size_bytes());
  buffer.Unlock();
}

class DeviceFrames : public Frames {
 public:
  explicit DeviceFrames(std::unique_ptr<Device> device) : device_(std::move(device)) {
    device_->SetMisuseHandler([this](std::string_view message) { misuse_ = message; });
  }

  std::vector<std::uint32_t> Picture(std::string& error) override {
    if (!misuse_.empty()) {
      error = "the device refused a call: " + misuse_;
      return {};
    }
    return device_->GetBackBuffer()->ReadArgb();
  }

 protected:
  void Finish() {
    device_->EndScene();
    device_->Present();
    glFinish();  // Present left the device's context current
  }

  std::unique_ptr<Device> device_;
  std::string misuse_;
};

class Sprites final : public DeviceFrames {
 public:
  Sprites(std::unique_ptr<Device> device, int width, int height)
      : DeviceFrames(std::move(device)), field_(width, height) {
    Device& d = *device_;
    background_ = MakeTexture(d, kBackgroundSize, kBackgroundSize, BackgroundTexels());
    sprite_ = MakeTexture(d, kSpriteTextureSize, kSpriteTextureSize, SpriteTexels());
    const auto quad = BackgroundQuad(width, height);
    backgroundQuad_ = d.CreateVertexBuffer(sizeof quad, Usage::Static);
    Fill(*backgroundQuad_, std::span<const BackgroundVertex>(quad));
    sprites_ = d.CreateVertexBuffer(kSpriteVertices * sizeof(SpriteVertex), Usage::Dynamic);
    const std::vector<std::uint16_t> indices = SpriteIndices();
    indices_ = d.CreateIndexBuffer(indices.size() * 2, Usage::Static);
    std::span<std::uint16_t> locked = indices_->Lock();
    std::copy(indices.begin(), indices.end(), locked.begin());
    indices_->Unlock();
    // Standing states of a 2D scene.
    d.SetRenderState(RenderState::ZEnable, false);
    d.SetRenderState(RenderState::Lighting, false);
    d.SetRenderState(RenderState::CullMode, Cull::None);
    d.SetTransform(TransformType::Projection, PixelOrtho(width, height));
  }

  void Draw(std::uint64_t frame) override {
    Device& d = *device_;
    d.BeginScene();
    d.Clear(ClearFlags::Target | ClearFlags::ZBuffer, 0xFF000000, 1.0f);

    d.SetRenderState(RenderState::AlphaBlendEnable, false);
    d.SetTextureStageState(0, StageState::ColorOp, TextureOp::SelectArg1);
    d.SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    d.SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
    d.SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
    d.SetSamplerState(0, SamplerState::AddressU, TextureAddress::Mirror);
    d.SetSamplerState(0, SamplerState::AddressV, TextureAddress::Mirror);
    d.SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
    d.SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
    d.SetTexture(0, background_);
    d.SetFVF(Fvf::Xyz | Fvf::Tex1);
    d.SetStreamSource(backgroundQuad_, 0, sizeof(BackgroundVertex));
    d.DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);

    // The vertex buffer's bytes are plain storage for these vertices.
    std::span<std::byte> bytes = sprites_->Lock();
    field_.Write(frame, std::span(reinterpret_cast<SpriteVertex*>(bytes.data()), kSpriteVertices));
    sprites_->Unlock();
    d.SetRenderState(RenderState::AlphaBlendEnable, true);
    d.SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    d.SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    d.SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
    d.SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
    d.SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
    d.SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
    d.SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
    d.SetSamplerState(0, SamplerState::AddressV, TextureAddress::Clamp);
    d.SetTexture(0, sprite_);
    d.SetFVF(Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1);
    d.SetStreamSource(sprites_, 0, sizeof(SpriteVertex));
    d.SetIndices(indices_);
    d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, kSpriteVertices, 0, kSpriteCount * 2);
    Finish();
  }

 private:
  SpriteField field_;
  std::shared_ptr<Texture> background_, sprite_;
  std::shared_ptr<VertexBuffer> backgroundQuad_, sprites_;
  std::shared_ptr<IndexBuffer> indices_;
};

class ScreenPass final : public DeviceFrames {
 public:
  ScreenPass(std::unique_ptr<Device> device, int width, int height)
      : DeviceFrames(std::move(device)), width_(width), height_(height) {
    picture_ = MakeTexture(*device_, width, height, ScreenTexels(width, height));
    device_->SetRenderState(RenderState::ZEnable, false);
  }

  void Draw(std::uint64_t frame) override {
    Device& d = *device_;
    d.BeginScene();
    d.SetRenderState(RenderState::AlphaBlendEnable, false);
    d.SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
    d.SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
    d.SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
    d.SetSamplerState(0, SamplerState::AddressV, TextureAddress::Clamp);
    d.SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
    d.SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
    d.SetTexture(0, picture_);
    d.SetFVF(Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1);
    const auto quad = ScreenQuad(width_, height_, frame);
    d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(quad)), sizeof(ScreenVertex));
    Finish();
  }

 private:
  int width_, height_;
  std::shared_ptr<Texture> picture_;
};

template <class Case>
MadeFrames Make(int width, int height) {
  auto device = CreateHeadlessDevice(width, height);
  if (!device) return Error{device.error()};
  return std::unique_ptr<Frames>(std::make_unique<Case>(std::move(*device), width, height));
}

}  // namespace

MadeFrames DeviceSprites(int width, int height) { return Make<Sprites>(width, height); }
MadeFrames DeviceScreenPass(int width, int height) { return Make<ScreenPass>(width, height); }

}  // namespace tl::bench
