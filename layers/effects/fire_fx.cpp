/*
 * Makes and draws a flame layer: a 9 × 9 vertex grid spread bilinearly over the four corners of
 * fireArea and drawn with the fire effect. LoadEffect loads the effect and mask through the base,
 * takes the first frame of the pattern and noise pictures, and builds the mesh. RenderEffect does
 * nothing until an effect is loaded. After that, it sets the matrices, pictures and scroll offsets
 * it shares with PrepareBand, then the colours, mask, background and scalars, and draws the mesh.
 * The stored fields go through ReadItem and Write; the textures and the mesh exist only at run
 * time.
 */
#include "layers/effects/fire_fx.h"

#include <array>
#include <span>

#include "archive/item.h"
#include "document/doc_res_manager.h"
#include "drawing/ds_abrender.h"
#include "drawing/screen_context.h"
#include "platform/gpu/effect.h"

namespace tl {

namespace {

constexpr std::uint32_t kDefaultTipColor = 0x0000FFFF;   // yellow
constexpr std::uint32_t kDefaultBaseColor = 0x000000FF;  // red
constexpr std::uint32_t kDefaultDensity = 100;           // 0.0
constexpr float kDensityScale = 0.01f;
constexpr float kDensityOffset = -1.0f;
constexpr std::uint32_t kDefaultBrightness = 15;  // 0.3
constexpr float kBrightnessScale = 0.02f;
constexpr std::uint32_t kDefaultFlameScale = 100;  // 1.0
constexpr float kFlameScaleScale = 0.01f;
// The three upward scroll speeds, per unit of phase.
constexpr float kScroll1 = 1.3f, kScroll2 = 2.1f, kScroll3 = 2.3f;

// Splits a 0x00BBGGRR colour into red, green and blue from 0 to 1: 0x00336699 gives (0.6, 0.4,
// 0.2).
std::array<float, 3> Rgb(std::uint32_t color) {
  return {static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
          static_cast<float>((color >> 16) & 0xFF) / 255.0f};
}

// An empty texture set gives a null texture, which the effect then receives as it is.
std::shared_ptr<gpu::Texture> FirstFrame(DS_DocResManager& store, const DS_ImageFileLink& link) {
  const TextureSet& set = store.GetTextureSet(link.Value());
  return set.textures.empty() ? nullptr : set.textures.front().texture;
}

}  // namespace

DS_FireFX::DS_FireFX()
    : DS_FX_Constructor(kEffectId),
      pattern(FileLinkKey{kStockModule, kPatternId}),
      noise(FileLinkKey{kStockModule, kNoiseId}) {
  tipColor.SetValue(kDefaultTipColor);
  baseColor.SetValue(kDefaultBaseColor);
  // Scale and offset are set before the default value; density's default of 100 derives to 100 ×
  // 0.01 − 1.
  density.SetScaleAndOffset(kDensityScale, kDensityOffset);
  density.SetValue(kDefaultDensity);
  brightness.SetScaleAndOffset(kBrightnessScale, 0.0f);
  brightness.SetValue(kDefaultBrightness);
  flameScale.SetScaleAndOffset(kFlameScaleScale, 0.0f);
  flameScale.SetValue(kDefaultFlameScale);
}

// The mesh is made anew by LoadEffect on the copy's own screen.
DS_FireFX::DS_FireFX(const DS_FireFX& other)
    : DS_FX_Constructor(other),
      fireArea(other.fireArea),
      tipColor(other.tipColor),
      baseColor(other.baseColor),
      reserved1(other.reserved1),
      pattern(other.pattern),
      noise(other.noise),
      reserved2(other.reserved2),
      density(other.density),
      brightness(other.brightness),
      flameScale(other.flameScale),
      patternTexture(other.patternTexture),
      noiseTexture(other.noiseTexture) {}

void DS_FireFX::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  // Items of version 1 or lower carry only the base section, so every fire field keeps its
  // constructor default.
  if (version > 1) {
    fireArea.ReadRaw(stream);
    tipColor.ReadRaw(stream);
    baseColor.ReadRaw(stream);
    reserved1.ReadRaw(stream);
    pattern.ReadRaw(stream);
    noise.ReadRaw(stream);
    reserved2.ReadRaw(stream);
    // The three scaled values are read with ReadAndSet; the other fields are read raw.
    density.ReadAndSet(stream);
    brightness.ReadAndSet(stream);
    flameScale.ReadAndSet(stream);
  }
  DS_FX_Constructor::ReadLevel(stream);
}

void DS_FireFX::Write(DS_IOF_Virtual& stream) const {
  // Always writes the version-2 layout, whatever version was read.
  WriteItemHeader(stream, kClassName, kVersion);
  fireArea.Write(stream);
  tipColor.Write(stream);
  baseColor.Write(stream);
  reserved1.Write(stream);
  pattern.Write(stream);
  noise.Write(stream);
  reserved2.Write(stream);
  density.Write(stream);
  brightness.Write(stream);
  flameScale.Write(stream);
  DS_FX_Constructor::WriteLevel(stream);
}

std::unique_ptr<DS_FX_Constructor> DS_FireFX::Clone() const { return std::make_unique<DS_FireFX>(*this); }

float DS_FireFX::RepeatAcross() const {
  // A flame scale of 0 would divide by zero: it counts as the smallest scale a value gives.
  const float scale = flameScale.Value() == 0 ? kFlameScaleScale : flameScale.Derived();
  // Example: flameScale 50 derives to 0.5, so the texture repeats twice across; a value of 0
  // counts as 0.01 and gives 100.
  return 1.0f / scale;
}

void DS_FireFX::FillMeshVertices(std::span<DX_V::PT> vertices) const {
  const float s = RepeatAcross();
  const Vector3 c1 = fireArea.corners[0].Value(), c2 = fireArea.corners[1].Value();
  const Vector3 c3 = fireArea.corners[2].Value(), c4 = fireArea.corners[3].Value();
  std::size_t next = 0;
  // Fills rows of nine vertices in order, at index row × 9 + column, and stops early if the span
  // holds fewer than 81.
  for (std::uint32_t row = 0; row <= kCells && next < vertices.size(); ++row) {
    const float b = static_cast<float>(row) / kCells;  // corner 1 → corner 2
    for (std::uint32_t column = 0; column <= kCells && next < vertices.size(); ++column) {
      const float a = static_cast<float>(column) / kCells;  // corner 1 → corner 3
      // Example: column 2, row 4 gives a = 0.25 and b = 0.5, so the weights are 0.375, 0.375,
      // 0.125 and 0.125, which sum to 1.
      const float w1 = (1 - a) * (1 - b), w2 = (1 - a) * b, w3 = a * (1 - b), w4 = a * b;
      DX_V::PT& vertex = vertices[next++];
      vertex.x = w1 * c1.x + w2 * c2.x + w3 * c3.x + w4 * c4.x;
      vertex.y = w1 * c1.y + w2 * c2.y + w3 * c3.y + w4 * c4.y;
      vertex.z = w1 * c1.z + w2 * c2.z + w3 * c3.z + w4 * c4.z;
      vertex.u = a * s;
      vertex.v = b;
    }
  }
}

void DS_FireFX::LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture) {
  DS_FX_Constructor::LoadEffect(screen, std::move(maskTexture));
  // Without a resource store, both pictures are null.
  patternTexture = screen.store != nullptr ? FirstFrame(*screen.store, pattern) : nullptr;
  noiseTexture = screen.store != nullptr ? FirstFrame(*screen.store, noise) : nullptr;
  // The grid: vertex (column, row) is row × 9 + column; each cell is two
  // triangles of the same winding (the effect draws both sides).
  fireMesh.primitiveType = gpu::PrimitiveType::TriangleList;
  // If either buffer cannot be made, both are released and no vertices or indices are filled.
  if (!fireMesh.CreateVertexBuffer(screen.device, kVertices) ||
      !fireMesh.CreateIndexBuffer(screen.device, kTriangles * 3)) {
    fireMesh.ReleaseVertexBuffer();
    fireMesh.ReleaseIndexBuffer();
    return;
  }
  const std::span<DX_V::PT> vertices = fireMesh.LockVertices();
  FillMeshVertices(vertices);
  fireMesh.UnlockVertices();
  const std::span<std::uint16_t> indices = fireMesh.LockIndices();
  // Too few indices releases the index buffer and leaves indexedPrimitiveCount unset.
  if (indices.size() < kTriangles * 3) {
    fireMesh.UnlockIndices();
    fireMesh.ReleaseIndexBuffer();
    return;
  }
  std::size_t next = 0;
  for (std::uint32_t row = 0; row < kCells; ++row) {
    for (std::uint32_t column = 0; column < kCells; ++column) {
      // Example: row 1, column 2 gives corner 11, right 12, below 20 and belowRight 21, so the
      // triangles are (11, 12, 20) and (12, 21, 20).
      const auto corner = static_cast<std::uint16_t>(row * (kCells + 1) + column);
      const auto right = static_cast<std::uint16_t>(corner + 1);
      const auto below = static_cast<std::uint16_t>(corner + kCells + 1);
      const auto belowRight = static_cast<std::uint16_t>(below + 1);
      for (const std::uint16_t index : {corner, right, below, right, belowRight, below}) indices[next++] = index;
    }
  }
  fireMesh.UnlockIndices();
  // Set only after all 384 indices are written.
  fireMesh.indexedPrimitiveCount = kTriangles;
}

void DS_FireFX::SetMovingParameters(ScreenContext& screen, const Matrix& world) {
  const float p = Phase();
  // 1.
  effect->SetMatrix("WorldViewProj", screen.view.ObjectViewProjection(world));
  effect->SetMatrix("ViewProj", screen.view.PictureViewProjection());
  // 2.
  effect->SetTexture("Noise", noiseTexture);
  effect->SetTexture("Pattern", patternTexture);
  // 3.
  const float c11[2] = {0.0f, kScroll1 * p}, c12[2] = {0.0f, kScroll2 * p}, c13[2] = {0.0f, kScroll3 * p};
  // Only v scrolls, and each offset grows linearly with the phase: at phase 1 the offsets are 1.3,
  // 2.1 and 2.3.
  effect->SetFloatArray("c11", c11);
  effect->SetFloatArray("c12", c12);
  effect->SetFloatArray("c13", c13);
}

bool DS_FireFX::PrepareBand(ScreenContext& screen, const Matrix& world) {
  // Unlike RenderEffect, PrepareBand sets no colours, mask, background or scalars.
  if (!effect) return false;
  SetMovingParameters(screen, world);
  effect->SetTechnique("AsEffect");
  return true;
}

void DS_FireFX::RenderEffect(ScreenContext& screen, DS_ABRender& scene) {
  if (!effect) return;
  // 1. to 3.
  SetMovingParameters(screen, fireMesh.worldMatrix);
  // 4.
  const std::array<float, 3> base = Rgb(baseColor.Value()), tip = Rgb(tipColor.Value());
  // The tip colour is passed as its difference from the base: base red (1, 0, 0) and tip yellow
  // (1, 1, 0) give (0, 1, 0).
  const std::array<float, 3> towardTip{tip[0] - base[0], tip[1] - base[1], tip[2] - base[2]};
  effect->SetFloatArray("ColorK1", base);
  effect->SetFloatArray("ColorK2", towardTip);
  // 5.
  const bool offscreen = screen.view.position == kPositionOffscreen;
  // An offscreen view gets (1, 1); a view on a screen gets its metrics' scale factors.
  const float bgScale[2] = {offscreen ? 1.0f : screen.metrics.scaleX, offscreen ? 1.0f : screen.metrics.scaleY};
  effect->SetFloatArray("bg_scale_factor", bgScale);
  // 6. and 7., and the picture's size, which lets the effect find the mask's
  // coordinates from a vertex's picture position.
  effect->SetTexture("Mask", mask);
  effect->SetTexture("Background", scene.SceneSoFar());
  effect->SetFloat("Brightness", brightness.Derived());
  effect->SetFloat("Density", density.Derived());
  const float pictureSize[2] = {static_cast<float>(scene.PictureWidth()), static_cast<float>(scene.PictureHeight())};
  effect->SetFloatArray("PictureSize", pictureSize);
  // 8. and 9.
  effect->SetTechnique("Main");
  // Draws the mesh with its own world matrix, the same one the matrices were set from, instead of
  // the picture quad.
  scene.DrawIndexedWithEffect(screen, fireMesh, *effect);
}

}  // namespace tl
