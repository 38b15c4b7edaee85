#pragma once
// The matrix-code scene's stock glyph strip ("DDS" 40): kGlyphStripCount
// glyphs stacked in whole-pixel bands. The scene divides a strip of width w
// and height h into h ÷ w + 2 equal bands, so the band height is chosen to
// make that count come out exactly.

#include <cstdint>

#include "platform/image/decoded_image.h"

namespace tl::assetgen {

inline constexpr std::uint32_t kGlyphStripCount = 16;
inline constexpr std::uint32_t kGlyphStripWidth = 32;
inline constexpr std::uint32_t kGlyphBandHeight = 28;  // 16 × 28 = 448, and 448 ÷ 32 + 2 = 16

// White glyphs on clear alpha, each inside its band with a clear margin, so
// that linear filtering at a band's edge never reads the next glyph.
DecodedImage DrawGlyphStrip();  // 32 × 448

}  // namespace tl::assetgen
