// GlDevice: the states that GL keeps outside programs (blend, depth, culling,
// colour writes) and the sampler objects, set from the state tables at a draw.
#include "platform/gpu/gl/gl_device.h"

#include "platform/gpu/gl/state_index.h"

namespace tl::gpu::gl {
namespace {

// Unknown blend values fall back to GL_ONE. BlendFactor and its inverse use GL's constant colour,
// which ApplyFixedState fills from the BlendFactor render state.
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

// Unknown operations fall back to addition.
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

// Unknown comparisons fall back to GL_ALWAYS, so a depth test with a bad ZFunc passes every
// fragment.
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

// Unknown address modes wrap.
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

// Combines the in-level filter (min, where anything but Linear counts as nearest) with the
// between-level filter (mip). Min Linear with mip Point gives GL_LINEAR_MIPMAP_NEAREST. Mip None,
// or an unknown mip value, gives plain GL_LINEAR or GL_NEAREST with no mipmapping.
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

}  // namespace

// At each draw, turns the render-state table into whole blend, depth and raster records and hands
// each one to the context's state cache.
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
  // Depth testing stays off without a depth surface, whatever ZEnable says; depth writes are
  // passed on as set.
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
  // Any cull value other than None and Clockwise culls GL_BACK.
  raster.cullFace = cull == static_cast<std::uint32_t>(Cull::Clockwise) ? GL_FRONT : GL_BACK;
  // Only the low four bits of ColorWriteEnable are kept.
  raster.colorMask = static_cast<std::uint8_t>(Render(RenderState::ColorWriteEnable) & 0xF);
  cache.SetRaster(raster);
}

// samplerFor_ caches the object per sampler index until SetSamplerStateValue clears that entry. On
// a miss, the states are packed into a key: 4 bits each for address U and V and the three filters
// at bits 0, 4, 8, 12 and 16, plus the full border colour in the top 32 bits. Samplers with equal
// keys share one GL object.
GLuint GlDevice::SamplerObject(int sampler) {
  if (samplerFor_[I(sampler)] != 0) return samplerFor_[I(sampler)];
  const auto& s = states_.sampler[I(sampler)];
  auto field = [&](SamplerState state) -> std::uint64_t { return s[I(state)] & 0xF; };
  const std::uint64_t bits = field(SamplerState::AddressU) | field(SamplerState::AddressV) << 4 |
                             field(SamplerState::MagFilter) << 8 | field(SamplerState::MinFilter) << 12 |
                             field(SamplerState::MipFilter) << 16 |
                             std::uint64_t{s[I(SamplerState::BorderColor)]} << 32;
  // operator[] inserts 0 for a new key, and 0 means no object has been generated for that key yet.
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

// Binds texture and sampler only for stages that have a texture; empty stages keep whatever is
// bound.
void GlDevice::BindTexturesAndSamplers() {
  GlStateCache& cache = context_->Cache();
  for (int s = 0; s < kMaxTextureStages; ++s) {
    auto* texture = static_cast<GlTexture*>(textures_[I(s)].get());
    if (!texture) continue;  // the program reads white instead
    cache.BindTexture(s, texture->Image()->Name());
    cache.BindSampler(s, SamplerObject(s));
  }
}

}  // namespace tl::gpu::gl
