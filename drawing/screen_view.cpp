#include "drawing/screen_view.h"

#include <cmath>
#include <span>

#include "drawing/bar_quads.h"

namespace tl {
namespace {

// A size of 0 (a fit before the picture or the output is known) would divide
// by zero; it is laid out as 1 pixel instead.
float Dimension(std::uint32_t value) { return static_cast<float>(value == 0 ? 1u : value); }

// Near and far planes of the orthographic projection: geometry is drawn with
// z between them.
constexpr float kNear = -5000.0f;
constexpr float kFar = 5000.0f;

// A bar's extent from 0 to a fitted edge: the whole pixels before the edge,
// plus the pixel the edge falls in when there are any, so that no partly
// covered pixel shows between bar and picture.
float BarExtent(float edge) {
  const float whole = std::trunc(edge);
  return whole > 0 ? whole + 1 : whole;
}

}  // namespace

std::optional<PictureSize> BackBufferSize(const gpu::Device* device) {
  if (device == nullptr) return std::nullopt;
  const auto backBuffer = device->GetBackBuffer();
  if (!backBuffer) return std::nullopt;
  const gpu::SurfaceDesc desc = backBuffer->Desc();
  if (desc.width <= 0 || desc.height <= 0) return std::nullopt;
  return PictureSize{static_cast<std::uint32_t>(desc.width), static_cast<std::uint32_t>(desc.height)};
}

ContainedRect ContainPicture(float targetWidth, float targetHeight, PictureSize picture) {
  const float r = Dimension(picture.height) / Dimension(picture.width);
  ContainedRect rect;
  if (targetHeight / targetWidth < r) {  // the target is relatively wider
    rect.fw = targetHeight / r;
    rect.fh = targetHeight;
    rect.x0 = (targetWidth - rect.fw) / 2;
    rect.y0 = 0;
  } else {
    rect.fw = targetWidth;
    rect.fh = targetWidth * r;
    rect.x0 = 0;
    rect.y0 = (targetHeight - rect.fh) / 2;
  }
  return rect;
}

std::array<DX_V::PT, 4> ContainedQuad(const ContainedRect& rect) {
  const float left = rect.x0, top = rect.y0, right = rect.x0 + rect.fw, bottom = rect.y0 + rect.fh;
  return {{{left, bottom, 1, 0, 1}, {left, top, 1, 0, 0}, {right, bottom, 1, 1, 1}, {right, top, 1, 1, 0}}};
}

std::array<DX_V::PT, 4> FittedQuad(const gpu::Device* device, std::uint32_t targetWidth, std::uint32_t targetHeight,
                                   PictureSize picture) {
  const float tw = Dimension(targetWidth), th = Dimension(targetHeight);
  std::array<DX_V::PT, 4> quad = ContainedQuad(ContainPicture(tw, th, picture));
  const std::optional<PictureSize> backBuffer = BackBufferSize(device);
  if (!backBuffer) return quad;
  const float scaleX = static_cast<float>(backBuffer->width) / tw;
  const float scaleY = static_cast<float>(backBuffer->height) / th;
  for (DX_V::PT& vertex : quad) {
    vertex.x = vertex.x * scaleX;
    vertex.y = vertex.y * scaleY;
  }
  return quad;
}

BarQuad EmptyBar() { return Bar(0, 0, 0, 0); }

void ScreenView::Fit(gpu::Device* device, std::uint32_t targetWidth, std::uint32_t targetHeight, PictureSize picture,
                     std::int32_t newPosition, bool toTarget) {
  // 1.
  position = newPosition;
  pictureWidth = picture.width;
  pictureHeight = picture.height;
  const float tw = Dimension(targetWidth), th = Dimension(targetHeight);
  const float W = Dimension(picture.width), H = Dimension(picture.height);

  // 2.
  ContainedRect rect = ContainPicture(tw, th, picture);

  // 3.
  pixelRatio = rect.fw != tw ? H / th : W / tw;

  // 4. Without a device the back buffer is taken to be the target.
  const std::optional<PictureSize> backBuffer = BackBufferSize(device);
  const float backWidth = backBuffer ? static_cast<float>(backBuffer->width) : tw;
  const float backHeight = backBuffer ? static_cast<float>(backBuffer->height) : th;
  if (!toTarget) {
    const float scaleX = backWidth / tw, scaleY = backHeight / th;
    rect.x0 = rect.x0 * scaleX;
    rect.fw = rect.fw * scaleX;
    rect.y0 = rect.y0 * scaleY;
    rect.fh = rect.fh * scaleY;
  }
  const float x0 = rect.x0, y0 = rect.y0, fw = rect.fw, fh = rect.fh;

  // 5. Left, right, top, bottom.
  const float left = BarExtent(x0);
  const float top = BarExtent(y0);
  bars[0] = Bar(0, 0, left, std::trunc(fh));
  bars[1] = Moved(bars[0], x0 + fw, 0);
  bars[2] = Bar(0, 0, std::trunc(fw), top);
  bars[3] = Moved(bars[2], 0, y0 + fh);

  // 6. One unit is one target pixel, y grows downwards.
  world = MatrixIdentity();
  view = MatrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
  projection = MatrixOrthoOffCenterLH(0, tw, th, 0, kNear, kFar);

  // 7.
  const float TW = toTarget ? tw : backWidth;
  const float TH = toTarget ? th : backHeight;
  ratioX = TW / fw;
  ratioY = TH / fh;

  // 8.
  const float q = y0 != 0 ? tw / W : th / H;
  imageMatrix = MatrixScaling(q, q, 1) * MatrixTranslation(x0 * tw / TW, y0 * th / TH, 0);

  // 9.
  float sx = 1, sy = 1;
  if (position == kPositionStretch || position == kPositionOffscreen) {
    sx = (2 * x0 + fw) / fw;
    sy = (2 * y0 + fh) / fh;
  } else if (position == kPositionFill) {
    const float s = x0 == 0 ? (2 * y0 + fh) / fh : (2 * x0 + fw) / fw;
    sx = s;
    sy = s;
  }

  // 10. Shift then scale: the picture is scaled about its own centre.
  fillScale = MatrixScaling(sx, sy, 1);
  inverseFillX = 1 / sx;
  inverseFillY = 1 / sy;
  shiftX = (1 - sx) * 0.5f * W / sx;
  shiftY = (1 - sy) * 0.5f * H / sy;
  fillShift = MatrixTranslation(shiftX, shiftY, 0);

  // 11.
  ApplyTransforms(device);
}

void ScreenView::SetWorld(gpu::Device* device, const Matrix& object) const {
  if (device == nullptr) return;
  Matrix placed = object;
  if (position != kPositionOffscreen) placed = placed * cameraMatrix;
  placed = placed * fillShift * fillScale * imageMatrix;
  device->SetTransform(gpu::TransformType::World, placed);
}

void ScreenView::SetCamera(float zoom, float panX, float panY) {
  // A zoom of 0 (a zoom value of 0 in the project) would divide by zero and
  // collapse the picture to a point; it is shown unzoomed instead.
  if (!(zoom > 0)) zoom = 1;
  const float a = (1 - zoom) * 0.5f;
  const float tx = (panX + 1) * a * static_cast<float>(pictureWidth) / zoom;
  const float ty = (panY + 1) * a * static_cast<float>(pictureHeight) / zoom;
  cameraMatrix = MatrixTranslation(tx, ty, 0) * MatrixScaling(zoom, zoom, 1);
}

Matrix ScreenView::ObjectViewProjection(const Matrix& object) const {
  Matrix placed = object;
  if (position != kPositionOffscreen) placed = placed * cameraMatrix;
  return placed * fillShift * fillScale * imageMatrix * view * projection;
}

Matrix ScreenView::PictureViewProjection() const {
  const Matrix picture = position == kPositionOffscreen ? fillShift * fillScale * imageMatrix : imageMatrix;
  return picture * view * projection;
}

void ScreenView::DrawBars(gpu::Device* target) const {
  if (position != kPositionFit || target == nullptr) return;
  gpu::Device& device = *target;
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Diffuse);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Diffuse);
  for (const BarQuad& bar : bars) {
    device.SetFVF(DX_V::TLC::kFvf);
    device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, std::as_bytes(std::span(bar)), sizeof(DX_V::TLC));
  }
  device.SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  device.SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
}

float ScreenView::PlacementOffsetX() const {
  const Matrix m = cameraMatrix * fillShift * fillScale;
  return m.m[3][0] / m.m[0][0];
}

float ScreenView::PlacementOffsetY() const {
  const Matrix m = cameraMatrix * fillShift * fillScale;
  return m.m[3][1] / m.m[1][1];
}

void ScreenView::ApplyTransforms(gpu::Device* device) const {
  if (device == nullptr) return;
  device->SetTransform(gpu::TransformType::World, world);
  device->SetTransform(gpu::TransformType::View, view);
  device->SetTransform(gpu::TransformType::Projection, projection);
}

void ScreenView::CreateBars(PictureSize backBuffer) {
  const float width = static_cast<float>(backBuffer.width), height = static_cast<float>(backBuffer.height);
  for (BarQuad& bar : bars) bar = Bar(0, 0, width, height);
}

}  // namespace tl
