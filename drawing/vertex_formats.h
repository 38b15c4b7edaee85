#pragma once
// The vertex layouts that scenes and layers draw with, each with its device
// vertex format. Field order is the memory order the device expects.

#include <cstdint>

#include "platform/gpu/device_types.h"

namespace tl::DX_V {

// Position and one texture coordinate pair: picture quads, effect quads.
struct PT {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::Xyz | gpu::Fvf::Tex1;
};
static_assert(sizeof(PT) == 20);

// Position, diffuse colour, one texture coordinate pair: sprite batches.
struct PCT {
  float x = 0, y = 0, z = 0;
  std::uint32_t color = 0;  // A8R8G8B8
  float u = 0, v = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::Xyz | gpu::Fvf::Diffuse | gpu::Fvf::Tex1;
};
static_assert(sizeof(PCT) == 24);

// Position and diffuse colour: coloured quads in picture space (the lake's tints).
struct PC {
  float x = 0, y = 0, z = 0;
  std::uint32_t color = 0;  // A8R8G8B8
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::Xyz | gpu::Fvf::Diffuse;
};
static_assert(sizeof(PC) == 16);

// Position and two texture coordinate pairs: a bump map's pair, then the
// pair of the texture it moves (the lake's mesh); the glass ball's second
// stage takes its coordinates from the position and leaves its pair unread.
struct PTT {
  float x = 0, y = 0, z = 0;
  float u0 = 0, v0 = 0;
  float u1 = 0, v1 = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::Xyz | gpu::Fvf::Tex2;
};
static_assert(sizeof(PTT) == 28);

// Position, normal, one texture coordinate pair: meshes.
struct PNT {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float u = 0, v = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::Xyz | gpu::Fvf::Normal | gpu::Fvf::Tex1;
};
static_assert(sizeof(PNT) == 32);

// Position, normal, diffuse colour, one texture coordinate pair: the lit
// water mesh.
struct PNCT {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  std::uint32_t color = 0;  // A8R8G8B8
  float u = 0, v = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::Xyz | gpu::Fvf::Normal | gpu::Fvf::Diffuse | gpu::Fvf::Tex1;
};
static_assert(sizeof(PNCT) == 36);

// Pre-transformed (target pixels, reciprocal w) with a diffuse colour: fade
// quads, letterbox bars.
struct TLC {
  float x = 0, y = 0, z = 0, rhw = 1;
  std::uint32_t color = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::XyzRhw | gpu::Fvf::Diffuse;
};
static_assert(sizeof(TLC) == 20);

// Pre-transformed with a diffuse colour and one texture coordinate pair: overlays.
struct TLCT {
  float x = 0, y = 0, z = 0, rhw = 1;
  std::uint32_t color = 0;
  float u = 0, v = 0;
  static constexpr gpu::FvfFlags kFvf = gpu::Fvf::XyzRhw | gpu::Fvf::Diffuse | gpu::Fvf::Tex1;
};
static_assert(sizeof(TLCT) == 28);

}  // namespace tl::DX_V
