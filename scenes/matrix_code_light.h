#pragma once
// DS_MatrixCodeLight: a scene overlaid with columns of falling glyphs. A grid
// of cells of a fixed size in picture pixels covers the picture; the glyph
// rain (GlyphRain) fills it, one step a drawn frame, and every occupied cell
// becomes a small pre-transformed sprite cut from a vertical strip of glyph
// pictures, placed where the picture's fit, fill and camera put that cell.
//
// Display modes: 0 the code over the picture; 1 the code over black, each
// ordinary glyph as bright as the picture under it (the picture shows through
// the code); any other value the code over whatever the target holds.
//
// Stored form (after its header; version 2): cell size, density, spinner
// count ReadUInt; glow on, display mode, insert mode ReadInt; glyph colour,
// bright colour ReadULong; transparency ReadUInt (applied); from version 2
// the glyph picture link; then the DS_2D_Light section.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "drawing/vertex_formats.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "platform/gpu/resources.h"
#include "scenes/ds_2d_light.h"
#include "scenes/glyph_rain.h"

namespace tl {

class DS_MatrixCodeLight final : public DS_2D_Light {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_MatrixCodeLight";
  static constexpr std::int64_t kGlyphStripId = 40;

  DS_MatrixCodeLight();
  ~DS_MatrixCodeLight() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void CreateDeviceResources(ScreenContext& screen) override;
  void RestoreDeviceResources(ScreenContext& screen) override;
  void RenderBackground(ScreenContext& screen, bool clearOnly) override;
  // Only keeps the time: the camera moves in the frame update.
  void Advance(ScreenContext& screen, float time) override;
  void SetPicturePosition(ScreenContext& screen, std::int32_t position) override;
  void OnPictureChanged() override;

  const GlyphRain& Rain() const { return rain; }
  GlyphRain& Rain() { return rain; }
  std::uint32_t SpriteCount() const { return spriteCount; }
  std::uint32_t ChunkCount() const { return static_cast<std::uint32_t>(chunks.size()); }
  // Chunk i's vertex buffer (four vertices a sprite); null past the last.
  std::shared_ptr<gpu::VertexBuffer> ChunkVertices(std::size_t i) const {
    return i < chunks.size() ? chunks[i].vertices : nullptr;
  }
  // The glyph sprites of the last frame.
  std::uint32_t DrawnSprites() const { return drawnSprites; }
  // 256 × 256 picture brightness, row by row; empty until display mode 1 needs it.
  const std::vector<float>& BrightnessMap() const { return brightness; }

  MediaParamT<std::uint32_t> cellSize;
  MediaParamT<std::uint32_t> density;
  MediaParamT<std::uint32_t> spinnerCount;
  MediaParamT<std::int32_t> glowOn;
  MediaParamT<std::int32_t> displayMode;
  MediaParamT<std::int32_t> insertMode;
  MediaColor glyphColor;           // 0x00BBGGRR
  MediaColor brightColor;          // 0x00BBGGRR
  UINTSclaleTo<float> transparency;  // glyph alpha 1 − 0.01 × value
  DS_ImageFileLink glyphPicture;

 private:
  struct Chunk {
    std::shared_ptr<gpu::VertexBuffer> vertices;
    std::uint32_t sprites = 0;
  };

  // The rain for the current settings and picture, and one sprite a cell.
  void RebuildRain(ScreenContext& screen);
  // Draws the picture into a 256 × 256 target and reads its brightness back.
  void BuildBrightnessMap(gpu::Device& device);
  // One step of the rain, written into the chunks; the sprites to draw.
  std::uint32_t UpdateSprites(ScreenContext& screen);
  void DrawGlyphs(gpu::Device& device, std::uint32_t sprites);

  float time = 0;
  GlyphRain rain;
  std::shared_ptr<gpu::Texture> glyphTexture;
  std::uint32_t glyphCount = 2;
  std::vector<Chunk> chunks;
  std::shared_ptr<gpu::IndexBuffer> indices;  // one chunk's worth, shared by all
  std::uint32_t spriteCount = 0;
  std::uint32_t drawnSprites = 0;
  std::vector<float> brightness;
  bool brightnessStale = true;
};

}  // namespace tl
