#pragma once
// ScreenView: the transform from picture pixels to target pixels that every
// draw of a scene, a layer or an effect goes through. It fits the picture into
// the current target for the picture position (stretched, fitted with black
// bars, or filling the target), applies the camera's zoom and pan, and holds
// the world, view and projection transforms of the last fit.
//
//   view.Fit(device, 1280, 1024, {1600, 900}, kPositionFit, false);
//   view.SetWorld(device, quad.worldMatrix);   // before each positioned draw
//   ...
//   view.DrawBars(device);                     // letterbox, position 1 only
//
// One instance per screen, in its ScreenContext, shared by every scene the
// screen plays: each fit keeps its values until the next one. Fit and the
// drawing operations set the transforms of the screen's device; with a null
// device they only compute (and the back buffer is taken to be the target's
// size).
//
// All arithmetic is in 32-bit floats, step by step, so that the fit lands on
// the same pixels as the drawing code it was written for.

#include <array>
#include <cstdint>
#include <optional>

#include "drawing/vertex_formats.h"
#include "platform/gpu/device.h"
#include "platform/math/matrix.h"
#include "platform/math/types.h"

namespace tl {

// Picture positions: the user's setting (0 to 2) and the offscreen layout.
inline constexpr std::int32_t kPositionStretch = 0;
inline constexpr std::int32_t kPositionFit = 1;
inline constexpr std::int32_t kPositionFill = 2;
// Used only while drawing into the offscreen targets: like Stretch, and the
// camera is left out (it is applied when the offscreen picture is shown).
inline constexpr std::int32_t kPositionOffscreen = 3;

// Opaque black, the colour of the letterbox bars.
inline constexpr std::uint32_t kBarColor = 0xFF000000;

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size of `device`'s back buffer; none without a device.
std::optional<PictureSize> BackBufferSize(const gpu::Device* device);

// The rectangle of a W × H picture contained in a tw × th target at its
// aspect, centred: left x0, top y0, width fw, height fh.
struct ContainedRect {
  float x0 = 0, y0 = 0, fw = 0, fh = 0;
};
ContainedRect ContainPicture(float targetWidth, float targetHeight, PictureSize picture);

// The rectangle as a quad (x, y, z, u, v): bottom-left, top-left,
// bottom-right, top-right, z 1.
std::array<DX_V::PT, 4> ContainedQuad(const ContainedRect& rect);

// The contained quad of a W × H picture in a targetWidth × targetHeight
// target, scaled to `device`'s back-buffer pixels (the quad of Fit without
// toTarget).
std::array<DX_V::PT, 4> FittedQuad(const gpu::Device* device, std::uint32_t targetWidth, std::uint32_t targetHeight,
                                   PictureSize picture);

// A pre-transformed quad in the same corner order.
using BarQuad = std::array<DX_V::TLC, 4>;
// A black bar of no size.
BarQuad EmptyBar();

class ScreenView {
 public:
  // Recomputes every member for a targetWidth × targetHeight target and sets
  // the device's world, view and projection transforms. With toTarget clear
  // the fitted rectangle and the bars are in back-buffer pixels.
  void Fit(gpu::Device* device, std::uint32_t targetWidth, std::uint32_t targetHeight, PictureSize picture,
           std::int32_t newPosition, bool toTarget);
  // Sets the device's world transform to `object` carried through the
  // camera (except in the offscreen position), the fill and the image matrix.
  void SetWorld(gpu::Device* device, const Matrix& object) const;
  // Zoom z about the point that pan (−1 … 1 in x and y) keeps in place.
  void SetCamera(float zoom, float panX, float panY);
  Matrix ObjectViewProjection(const Matrix& object) const;
  Matrix PictureViewProjection() const;
  // The four letterbox bars, only in the Fit position.
  void DrawBars(gpu::Device* device) const;
  // Of camera × fill shift × fill scale: the translation divided by the scale.
  float PlacementOffsetX() const;
  float PlacementOffsetY() const;

  // Sets the device's world, view and projection transforms to this view's.
  void ApplyTransforms(gpu::Device* device) const;
  // The bars, black, each over the whole back buffer until the next fit.
  void CreateBars(PictureSize backBuffer);

  Matrix imageMatrix = MatrixIdentity();  // picture pixels to target pixels
  Matrix world = MatrixIdentity();
  Matrix view = MatrixIdentity();
  Matrix projection = MatrixIdentity();
  Matrix fillScale = MatrixIdentity();
  Matrix fillShift = MatrixIdentity();
  float inverseFillX = 1;
  float inverseFillY = 1;
  float shiftX = 0;
  float shiftY = 0;
  Matrix cameraMatrix = MatrixIdentity();
  // Left, right, top, bottom.
  std::array<BarQuad, 4> bars = {EmptyBar(), EmptyBar(), EmptyBar(), EmptyBar()};
  std::int32_t position = kPositionFit;
  std::uint32_t pictureWidth = 0;
  std::uint32_t pictureHeight = 0;
  float ratioX = 1;  // output width ÷ fitted width
  float ratioY = 1;
  float pixelRatio = 1;  // picture pixels per target pixel
};

}  // namespace tl
