#pragma once
// The two bumped draws that the device contract checks (the refraction is the
// glass ball's) and that the lake's draw sequence builds on.

#include <cstdint>
#include <memory>

#include "tests/gpu/gpu_test_support.h"

namespace tl::gpu::test {

// ---- Refraction (the glass ball) -------------------------------------------------------------

// A 512-unit square at (32, -16) seen through a perspective camera 800 units
// in front of it. Stage 0 bends stage 1's lookup of the scene by a signed
// 16-bit bump map; stage 1 takes its coordinates from the camera-space
// position through its texture matrix.
namespace refraction {

inline constexpr float kQuarterPi = 0.7853982f;
inline constexpr float kDepth = 800;
inline constexpr float kBallX = 32, kBallY = -16;
inline constexpr Argb kBackdrop = 0xFF203040;
// The bump map's four quadrants (du for the left and right half, dv for
// the top and bottom half) in 16-bit units.
inline constexpr std::int16_t kDu[2] = {8192, -16384};
inline constexpr std::int16_t kDv[2] = {12288, -4096};
inline constexpr float kMat00 = 0.2f, kMat11 = 0.25f;

// The ball's standing states: samplers, bump matrix, stage 1's camera-space
// coordinates, and the camera itself.
void SetStandingStates(Device& device);

// The stage-1 texture matrix of the refracted ball: P a perspective for the
// picture's aspect, q = P33 · (800 · 1.5645) + P34; m11 = P11 / q · 0.5,
// m22 = P22 / q · (-0.5), m41 and m42 the offsets (0.1, -0.05) + 0.5, m12 =
// m21 = m31 = m32 = 0. The rest stays P's: its fourth column (the depth in w)
// must not reach the sampler with a count of 2.
Matrix RefractionMatrix();

// What pixel (x, y) of the test device sees of the ball's plane: its
// camera-space x and y (the plane lies at camera depth 800; x_ndc = x·sx / 800,
// y_ndc = y·sy / 800 with sy = 1 / tan(π/8), sx = sy / aspect) and the quad's
// first coordinate pair there (u from 0 to 1 left to right, v from 0 to 1 top
// to bottom).
struct OnBall {
  float xc, yc, u, v;
};
OnBall Seen(int x, int y);
// Well outside the quad (more than a pixel), or inside it by `texels` of a 256-texel map.
bool Outside(const OnBall& p);
bool Inside(const OnBall& p, float texels);

// The quadrant bump map on stage 0, the 64 × 64 ramp (step 4, blue 0x80) on
// stage 1 through RefractionMatrix(), blending off.
void DrawRefractedBall(Device& device);

}  // namespace refraction

// ---- Ripples (the lake) ----------------------------------------------------------------------

// The lake: the lowest 0.375 of the 64 × 48 picture, a mesh of six vertices
// (position, the bump pair, the picture pair) as a triangle list whose
// triangles run counter-clockwise (culling is off). Stage 0 ripples stage 1's
// mirrored picture by a two-channel signed map through a bump matrix that
// turns every frame; then two tint quads of position and colour darken it.
namespace lake {

// Horizon at y = 30; the picture pair mirrors v from 0.625 (horizon) to
// 0.25 (bottom); the bump pair runs from 0.01 to the tiling 1.
inline constexpr float kHorizon = 30, kBottom = 48, kRight = 64;
// A 2 × 2 bump map (U, then V, per texel), read clamped: each corner of the
// lake reads one texel.
inline constexpr std::int8_t kBump[2][2][2] = {{{100, -60}, {-90, 30}}, {{-127, -127}, {60, 120}}};
inline constexpr Argb kPicture = 0xFF506070;
// Tint (red 0, green 128, blue 64): alpha 63 at the near edge, 26 at the
// horizon; the band fades from 26 at the horizon to 0 seven rows above.
inline constexpr Argb kTintNear = 0x3F008040, kTintFar = 0x1A008040, kTintNone = 0x00008040;

struct Resources {
  std::shared_ptr<Texture> bumpMap, reflection;
  std::shared_ptr<VertexBuffer> mesh, tint, band;
};

// The lake's standing states, blending left on as the tints of the frame before leave it.
void SetStandingStates(Device& device);
// Null members when the device refuses one of them.
Resources MakeResources(Device& device);

// 0.04 × the rotation by `phase` radians.
struct BumpMatrix {
  float m00, m01, m10, m11;
};
BumpMatrix TurnedBumpMatrix(float phase);

// A frame's lake: the picture cleared, then the rippled reflection.
void DrawRipples(Device& device, const Resources& lake, float phase);
// The tints: stage 1 off, stage 0 selects the diffuse colour and alpha.
void DrawTints(Device& device, const Resources& lake);

}  // namespace lake

}  // namespace tl::gpu::test
