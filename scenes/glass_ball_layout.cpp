/*
 * Computes the glass ball's numbers as plain functions with no shared state. LayOutBall reads the
 * scale and shift out of the camera × fill matrix and derives from them the backdrop quad, the
 * bars, the fractions of the output the backdrop fills, and the ball's depth and magnification.
 * AimBallCamera turns that layout into one draw's matrices, and BackdropTextureMatrix undoes the
 * layout's scale and shift for the mask pass.
 */
#include "scenes/glass_ball_layout.h"

#include <cmath>

#include "drawing/bar_quads.h"
#include "platform/math/matrix.h"

namespace tl {

namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr float kNear = 1, kFar = 3000;
// The ball's camera distance for size 100 and a backdrop filling the output.
constexpr float kBaseDepth = 600;
// The ball's half width is 250 units in the camera's offsets.
constexpr float kHalfBall = 250;

// Treats a zero size as 1 so that every division by a picture dimension stays finite.
float Size(std::uint32_t value) { return static_cast<float>(value == 0 ? 1u : value); }

}  // namespace

// For 3000 × 1000 the result is 3, for 1920 × 1080 it is 1, and for 500 × 1000 it is 0, raised to
// 1.
std::uint32_t WholeColumnsPerRow(PictureSize picture) {
  if (picture.height == 0) return 1;
  const std::uint32_t whole = picture.width / picture.height;
  return whole == 0 ? 1 : whole;
}

BallLayout LayOutBall(const Matrix& cameraAndFill, const ContainedRect& backdropRect, PictureSize backdrop,
                      std::uint32_t ballSize, std::uint32_t lensDepth) {
  BallLayout out;
  const ContainedRect& r = backdropRect;
  out.backdropRect = r;
  // 4.
  const Matrix& t = cameraAndFill;
  out.xScale = t.m[0][0];
  out.yScale = t.m[1][1];
  // The matrix scale cancels out, leaving the translation × fw ÷ backdrop width.
  out.xShift = (t.m[3][0] / t.m[0][0]) * out.xScale * r.fw / Size(backdrop.width);
  out.yShift = (t.m[3][1] / t.m[1][1]) * out.yScale * r.fh / Size(backdrop.height);
  // 5. The contained quad scaled about its top-left corner, then shifted.
  const std::array<DX_V::PT, 4> contained = ContainedQuad(r);
  for (std::size_t i = 0; i < contained.size(); ++i) {
    DX_V::TLCT& v = out.backdropQuad[i];
    // Scales about the corner: with x0 = 100 and a scale of 2, x = 300 becomes 600 − 100 = 500, so
    // its distance from the corner doubles from 200 to 400.
    v.x = contained[i].x * out.xScale + (r.x0 - r.x0 * out.xScale) + out.xShift;
    v.y = contained[i].y * out.yScale + (r.y0 - r.y0 * out.yScale) + out.yShift;
    v.z = 0;
    v.rhw = 1;
    v.color = 0xFFFFFFFF;
    v.u = contained[i].u;
    v.v = contained[i].v;
  }
  // 6. As the letterbox bars, but at least one pixel wide. Both pairs have a
  // size here, so each bar runs along the backdrop's edge (from its top or
  // left), not from the output's corner.
  const float left = std::trunc(r.x0) + 1, top = std::trunc(r.y0) + 1;
  out.bars[0] = Bar(0, r.y0, left, r.y0 + std::trunc(r.fh));
  out.bars[1] = Moved(out.bars[0], r.x0 + r.fw, 0);
  out.bars[2] = Bar(r.x0, 0, r.x0 + std::trunc(r.fw), top);
  out.bars[3] = Moved(out.bars[2], 0, r.y0 + r.fh);
  // 7.
  const float scaledWidth = out.xScale * r.fw, scaledHeight = out.yScale * r.fh;
  // With a scale of 1, fw = 1440 and x0 = 240, the fraction is 1440 ÷ (1440 + 482) ≈ 0.749.
  out.widthFraction = scaledWidth / (scaledWidth + 2 * (std::trunc(out.xScale * r.x0) + 1));
  out.heightFraction = scaledHeight / (scaledHeight + 2 * (std::trunc(out.yScale * r.y0) + 1));
  // 8.
  const float s = static_cast<float>(ballSize), k = static_cast<float>(lensDepth);
  const float filled = out.xScale * out.heightFraction;
  // At size 100 the divisor is 1, so the depth is −600 ÷ filled; at size 50 it is −960 ÷ filled,
  // putting a smaller ball farther away.
  out.ballDepth = (-kBaseDepth / (0.75f * s / 100 + 0.25f)) / filled;
  // At size 100, filled 1 and lens depth 0, this gives (1.105 + 0.385) × 1.05 ≈ 1.565.
  out.refractionScale = ((filled * s / 100) * 1.105f + 0.385f) * 1.05f * (1 + k * 0.5f / 100);
  // Lens depth 0 gives 0.125, and 100 gives 0.1875.
  out.bobAmplitude = k * 0.5f * 0.125f / 100 + 0.125f;
  return out;
}

BallCamera AimBallCamera(const BallLayout& layout, const BallCameraInputs& in) {
  BallCamera camera;
  const float outputWidth = Size(in.output.width), outputHeight = Size(in.output.height);
  const float targetAspect = Size(in.target.width) / Size(in.target.height);
  // 1.
  const auto px = static_cast<float>(in.ballPosition.x), py = static_cast<float>(in.ballPosition.y);
  // At a depth of −600 the factor for x is 1 and the factor for y is −1, which flips y.
  float x = (layout.ballDepth / -kBaseDepth) *
            ((px + kHalfBall) * layout.xScale - kHalfBall +
             layout.xShift * 2 * kHalfBall / outputWidth / layout.widthFraction);
  float y = (layout.ballDepth / kBaseDepth) *
            ((py + kHalfBall) * layout.yScale - kHalfBall +
             layout.yShift * 2 * kHalfBall / outputHeight / layout.heightFraction);
  // 2.
  if (in.backdropPicture) {
    y = y * layout.heightFraction;
    x = targetAspect * x * layout.widthFraction;
  }
  camera.x = x;
  camera.y = y;
  // 3. The magnification falls by 0.01 for every two units of lens depth.
  float depthScale = layout.heightFraction;
  if (in.refraction) {
    depthScale = layout.refractionScale;
    // The division is integer division, so a lens depth of 7 gives m = 1.47.
    const float m = 1.5f - static_cast<float>(in.lensDepth / 2) * 0.01f;
    camera.offsetU = layout.bobAmplitude * in.bobValue -
                     (x / outputWidth * m) / static_cast<float>(WholeColumnsPerRow(in.picture));
    camera.offsetV = m * (y / outputHeight);
  }
  // 4.
  camera.world = MatrixTranslation(x, y, 0);
  camera.view = MatrixLookAtLH({0, 0, layout.ballDepth}, {0, 0, 0}, {0, 1, 0});
  camera.projection = MatrixPerspectiveFovLH(kQuarterPi, targetAspect, kNear, kFar);
  // 5.
  const PictureSize seen = in.backdropPicture && !in.refraction ? in.backdrop : in.picture;
  const Matrix p = MatrixPerspectiveFovLH(kQuarterPi, Size(seen.width) / Size(seen.height), kNear, kFar);
  const float d = std::sqrt(camera.view.m[3][0] * camera.view.m[3][0] + camera.view.m[3][1] * camera.view.m[3][1] +
                            camera.view.m[3][2] * camera.view.m[3][2]);
  // d is the eye's distance from the origin. Dividing by the projected value q at d × depthScale
  // fixes the texture scale, and the ±0.5 terms map clip space to texture space.
  const float q = p.m[2][2] * (d * depthScale) + p.m[2][3];
  Matrix t = p;
  t.m[0][0] = p.m[0][0] / q * 0.5f;
  t.m[1][1] = p.m[1][1] / q * -0.5f;
  // Only the fractional part of offsetU is kept, so the wrapped offset lies in [0.5, 1.5).
  t.m[3][0] = (camera.offsetU - std::floor(camera.offsetU)) + 0.5f;
  t.m[3][1] = camera.offsetV + 0.5f;
  t.m[0][1] = t.m[1][0] = t.m[2][0] = t.m[2][1] = 0;
  camera.texture = t;
  return camera;
}

// Divides by the scales and removes the shifts, each shift converted to texture units through the
// output size and the filled fraction.
Matrix BackdropTextureMatrix(Matrix texture, const BallLayout& layout, PictureSize output) {
  const float outputWidth = Size(output.width), outputHeight = Size(output.height);
  texture.m[0][0] = texture.m[0][0] / layout.xScale;
  texture.m[1][1] = texture.m[1][1] / layout.yScale;
  texture.m[3][0] = (texture.m[3][0] - layout.xShift / outputWidth / layout.widthFraction) / layout.xScale;
  texture.m[3][1] = (texture.m[3][1] - layout.yShift / outputHeight / layout.heightFraction) / layout.yScale;
  return texture;
}

}  // namespace tl
