#pragma once
// The numbers of the glass ball: where the backdrop lies on the output, how
// deep the ball stands and how strongly it magnifies (BallLayout), and the
// camera and stage-1 texture matrix of each of its draws (BallCamera).
//
//   BallLayout layout = LayOutBall(cameraAndFill, backdropRect, backdropSize, size, lens);
//   BallCamera camera = AimBallCamera(layout, {... refraction = true ...});
//   device.SetTransform(World, camera.world); ... Texture1 = camera.texture
//
// The ball is a square of 512 units seen from `ballDepth` (negative: the eye
// stands in front of it) through a 45° perspective; the scene texture is
// projected onto it from the camera-space position.

#include <array>
#include <cstdint>

#include "archive/primitives.h"
#include "drawing/screen_view.h"
#include "drawing/vertex_formats.h"
#include "platform/math/types.h"

namespace tl {

// A pre-transformed quad of the backdrop: bottom-left, top-left,
// bottom-right, top-right.
using BackdropQuad = std::array<DX_V::TLCT, 4>;

struct BallLayout {
  float ballDepth = -600;
  float refractionScale = 1;
  float bobAmplitude = 0.125f;
  float xScale = 1, yScale = 1;
  float xShift = 0, yShift = 0;
  float heightFraction = 1, widthFraction = 1;
  ContainedRect backdropRect;  // in output pixels
  BackdropQuad backdropQuad{};
  std::array<BarQuad, 4> bars{};  // left, right, top, bottom
};

// Steps 3 to 8 of the layout: `cameraAndFill` is the screen view's camera ×
// fill shift × fill scale after fitting the backdrop, `backdropRect` the
// backdrop's contained rectangle in output pixels.
BallLayout LayOutBall(const Matrix& cameraAndFill, const ContainedRect& backdropRect, PictureSize backdrop,
                      std::uint32_t ballSize, std::uint32_t lensDepth);

struct BallCameraInputs {
  bool refraction = true;
  Point ballPosition;
  std::uint32_t lensDepth = 0;
  PictureSize output;   // the back buffer, or the pushed target while pushing
  PictureSize target;   // the scene's target size
  PictureSize picture;  // the scene's picture
  PictureSize backdrop;
  bool backdropPicture = false;  // backdrop mode 1
  float bobValue = 0;
};

struct BallCamera {
  Matrix world, view, projection;
  Matrix texture;  // stage 1, two transformed components of the camera-space position
  float x = 0, y = 0;
  float offsetU = 0, offsetV = 0;
};

BallCamera AimBallCamera(const BallLayout& layout, const BallCameraInputs& in);

// The texture matrix of the mask pass: `texture` moved and scaled so that the
// backdrop seen on the ball lines up with the backdrop quad around it.
Matrix BackdropTextureMatrix(Matrix texture, const BallLayout& layout, PictureSize output);

// The whole columns of width per column of height, as the ball's sideways
// offset divides by; at least 1, so that a portrait or empty picture
// neither divides by zero nor makes the offset infinite.
std::uint32_t WholeColumnsPerRow(PictureSize picture);

}  // namespace tl
