#pragma once
// The values that the device's operations take: state names, their values,
// vertex formats, colours, lights, materials, capabilities and statistics.
// Names are ours; the meanings and the numbering of states follow the
// Direct3D 9 model that the drawing code was written against.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/math/types.h"

namespace tl::gpu {

// A colour as the vertex and state values carry it: 0xAARRGGBB.
using Argb = std::uint32_t;

constexpr Argb MakeArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

// A colour in floats, as lights and materials carry it.
struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const ColorValue&, const ColorValue&) = default;
};

// Each byte of `c` divided by 255, as GL takes a colour that states carry as Argb.
constexpr ColorValue ArgbToColor(Argb c) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

// Red, green, blue, alpha in a row, as GL's colour arrays and vec4 uniforms take them.
constexpr std::array<float, 4> Rgba(const ColorValue& c) { return {c.r, c.g, c.b, c.a}; }

// ---- Render states -------------------------------------------------------------------------
enum class RenderState : std::uint8_t {
  ZEnable,                 // bool
  ZWriteEnable,            // bool
  ZFunc,                   // Compare
  Lighting,                // bool
  Ambient,                 // Argb, the global ambient light
  SpecularEnable,          // bool: add the specular colour after the texture stages
  ShadeMode,               // ShadeMode
  CullMode,                // Cull
  AlphaBlendEnable,        // bool
  SrcBlend,                // Blend
  DestBlend,               // Blend
  BlendOp,                 // BlendOp
  BlendFactor,             // Argb for Blend::BlendFactor
  TextureFactor,           // Argb for TextureArg::TFactor
  DitherEnable,            // bool, accepted and ignored (8-bit targets need no dithering)
  AlphaTestEnable,         // bool
  AlphaRef,                // 0..255
  AlphaFunc,               // Compare
  ColorWriteEnable,        // bits 0..3 = red, green, blue, alpha
  ColorVertex,             // bool: vertex colours may replace material colours
  DiffuseMaterialSource,   // MaterialSource
  SpecularMaterialSource,  // MaterialSource
  AmbientMaterialSource,   // MaterialSource
  EmissiveMaterialSource,  // MaterialSource
  LocalViewer,             // bool: specular half-vectors towards the camera position
  NormalizeNormals,        // bool
  Count
};
inline constexpr std::size_t kRenderStateCount = static_cast<std::size_t>(RenderState::Count);

enum class Compare : std::uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class ShadeMode : std::uint32_t { Flat = 1, Gouraud = 2 };
// Which screen-space winding is removed: CounterClockwise removes triangles whose
// vertices run counter-clockwise on the screen (y down), the usual back faces.
enum class Cull : std::uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class Blend : std::uint32_t {
  Zero = 1,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor,
  SrcAlphaSat,
  BlendFactor = 14,
  InvBlendFactor = 15
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class MaterialSource : std::uint32_t { Material = 0, Color1 = 1, Color2 = 2 };

// ---- Texture stages ------------------------------------------------------------------------
inline constexpr int kMaxTextureStages = 4;  // texture stages, textures and samplers alike

enum class StageState : std::uint8_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  BumpEnvMat00,
  BumpEnvMat01,
  BumpEnvMat10,
  BumpEnvMat11,  // float bits
  BumpEnvLScale,
  BumpEnvLOffset,         // float bits, kept for completeness
  TexCoordIndex,          // set number, optionally | TexCoordGen::CameraSpacePosition
  TextureTransformFlags,  // TextureTransform
  Count
};
inline constexpr std::size_t kStageStateCount = static_cast<std::size_t>(StageState::Count);

enum class TextureOp : std::uint32_t {
  Disable = 1,
  SelectArg1,
  SelectArg2,
  Modulate,
  Modulate2x,
  Modulate4x,
  Add,
  AddSigned,
  AddSigned2x,
  Subtract,
  AddSmooth,
  BlendDiffuseAlpha,
  BlendTextureAlpha,
  BlendFactorAlpha,
  BlendCurrentAlpha,
  BumpEnvMap = 22,
  DotProduct3 = 24
};

// An argument: one of the sources, optionally with the modifier bits.
namespace TextureArg {
inline constexpr std::uint32_t Diffuse = 0;
inline constexpr std::uint32_t Current = 1;
inline constexpr std::uint32_t Texture = 2;
inline constexpr std::uint32_t TFactor = 3;
inline constexpr std::uint32_t Specular = 4;
inline constexpr std::uint32_t SourceMask = 0x0F;
inline constexpr std::uint32_t Complement = 0x10;      // 1 - x
inline constexpr std::uint32_t AlphaReplicate = 0x20;  // x.aaaa
}  // namespace TextureArg

// TexCoordIndex: the low bits choose a vertex coordinate set; these bits
// generate the coordinates instead.
namespace TexCoordGen {
inline constexpr std::uint32_t PassThru = 0;
inline constexpr std::uint32_t CameraSpacePosition = 0x20000;
inline constexpr std::uint32_t Mask = 0xFFFF0000;
}  // namespace TexCoordGen

// TextureTransformFlags: how many components of (coordinates × stage matrix)
// reach the sampler; Projected divides by the last of them.
namespace TextureTransform {
inline constexpr std::uint32_t Disable = 0;
inline constexpr std::uint32_t Count1 = 1;
inline constexpr std::uint32_t Count2 = 2;
inline constexpr std::uint32_t Count3 = 3;
inline constexpr std::uint32_t Count4 = 4;
inline constexpr std::uint32_t Projected = 256;
}  // namespace TextureTransform

// ---- Samplers ------------------------------------------------------------------------------
enum class SamplerState : std::uint8_t { AddressU, AddressV, BorderColor, MagFilter, MinFilter, MipFilter, Count };
inline constexpr std::size_t kSamplerStateCount = static_cast<std::size_t>(SamplerState::Count);

enum class TextureAddress : std::uint32_t { Wrap = 1, Mirror, Clamp, Border };
enum class TextureFilter : std::uint32_t { None = 0, Point, Linear };

// ---- Transforms ----------------------------------------------------------------------------
enum class TransformType : std::uint8_t { World, View, Projection, Texture0, Texture1, Texture2, Texture3, Count };
inline constexpr std::size_t kTransformCount = static_cast<std::size_t>(TransformType::Count);

// ---- Vertex formats ------------------------------------------------------------------------
// Flags of a flexible vertex format. Fields lie in memory in this order:
// position (3 floats, or 4 with XyzRhw), normal (3 floats), diffuse (Argb),
// specular (Argb), then the texture coordinate sets (2 floats each).
using FvfFlags = std::uint32_t;
namespace Fvf {
inline constexpr FvfFlags Xyz = 0x002;
inline constexpr FvfFlags XyzRhw = 0x004;  // pre-transformed: pixels of the render target, 1/w
inline constexpr FvfFlags Normal = 0x010;
inline constexpr FvfFlags Diffuse = 0x040;
inline constexpr FvfFlags Specular = 0x080;
inline constexpr FvfFlags TexCountShift = 8;
inline constexpr FvfFlags TexCountMask = 0xF00;
inline constexpr FvfFlags Tex0 = 0x000;
inline constexpr FvfFlags Tex1 = 0x100;
inline constexpr FvfFlags Tex2 = 0x200;
inline constexpr FvfFlags PositionMask = Xyz | XyzRhw;
inline constexpr FvfFlags Known = PositionMask | Normal | Diffuse | Specular | TexCountMask;
inline constexpr unsigned kMaxTexCoordSets = 2;
}  // namespace Fvf

// Byte size of one vertex of `fvf` (0 for a format the device does not know).
std::size_t FvfStride(FvfFlags fvf);

enum class PrimitiveType : std::uint8_t { TriangleList, TriangleStrip };

// ---- Resources -----------------------------------------------------------------------------
enum class Format : std::uint8_t {
  A8R8G8B8,  // 4 bytes: B, G, R, A
  X8R8G8B8,  // 4 bytes: B, G, R, unused (reads as opaque)
  A8,        // 1 byte: alpha; colour reads as black
  V8U8,      // 2 bytes: signed U, signed V
  V16U16,    // 4 bytes: signed 16-bit U, signed 16-bit V
  D16,       // depth surfaces only
};
std::size_t BytesPerTexel(Format format);

// The levels a texture of `levels` (0: the full chain down to 1 × 1) has at width × height.
int TextureLevelCount(int width, int height, int levels);

enum class Usage : std::uint8_t { Static, Dynamic, RenderTarget };

// ---- Frame control -------------------------------------------------------------------------
namespace ClearFlags {
inline constexpr std::uint32_t Target = 1;
inline constexpr std::uint32_t ZBuffer = 2;
}  // namespace ClearFlags

enum class CooperativeLevel : std::uint8_t { Ok, Lost, NotReset };

// ---- Lights and materials ------------------------------------------------------------------
enum class LightType : std::uint32_t { Point = 1, Spot, Directional };

struct Light {
  LightType type = LightType::Directional;
  ColorValue diffuse{1, 1, 1, 0};
  ColorValue specular{};
  ColorValue ambient{};
  Vector3 position{};
  Vector3 direction{0, 0, 1};  // need not be unit length
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};
inline constexpr int kMaxLights = 8;

struct Material {
  ColorValue diffuse{};
  ColorValue ambient{};
  ColorValue specular{};
  ColorValue emissive{};
  float power = 0;
};

// ---- Capabilities and statistics -----------------------------------------------------------
struct Caps {
  bool hardwareTransformAndLighting = true;
  bool bumpEnvMap = true;
  int maxTextureWidth = 0;
  int maxTextureHeight = 0;
  int maxTextureBlendStages = kMaxTextureStages;
  int maxSimultaneousTextures = kMaxTextureStages;
  int maxActiveLights = kMaxLights;
  std::uint32_t maxVertexIndex = 0xFFFF;  // 16-bit indices only
  bool textureFormats[6] = {};            // by Format: can be created as a texture
  bool renderTargetFormats[6] = {};       // by Format: can be a render target
};

// Counts of one frame (between two Presents), for the benchmark and tests.
struct FrameStats {
  std::uint32_t draws = 0;
  std::uint64_t primitives = 0;
  std::uint32_t glStateChanges = 0;  // GL calls that changed fixed GL state
  std::uint32_t programSwitches = 0;
  std::uint32_t programsCompiled = 0;
  std::uint32_t uniformUploads = 0;
  std::uint64_t bytesUploaded = 0;  // vertex, index and texture bytes sent to GL
};

}  // namespace tl::gpu
