/*
 * Registers every picture the tool can draw under its command-line name. kPictures pairs each name
 * with a function that returns the picture's DecodedImage. Pictures exposes the whole table for
 * listing, and FindPicture looks up a single entry. The table only binds names to functions; a
 * picture is drawn only when its draw pointer is called.
 */
#include "tools/assetgen/pictures.h"

#include <algorithm>
#include <array>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/effect_pictures.h"
#include "tools/assetgen/glass_ball_pictures.h"
#include "tools/assetgen/glyph_strip.h"
#include "tools/assetgen/object_pictures.h"
#include "tools/assetgen/stock_pictures.h"
#include "tools/assetgen/test_card.h"

namespace tl::assetgen {
namespace {

// Lambdas that capture nothing convert to the plain function pointer Picture holds, which lets the
// six star entries bind indices 0 to 5 to the names ending 1 to 6.
constexpr std::array kPictures{
    Picture{"background", DrawBackground},
    Picture{"loading", DrawLoading},
    Picture{"picture-2", DrawWovenTile},
    Picture{"picture-4", DrawSoftGlow},
    Picture{"icon", DrawIcon},
    Picture{"noise", DrawNoise},
    Picture{"water-bump", DrawWaterBump},
    Picture{"fire-pattern", DrawFirePattern},
    Picture{"fire-coloured", DrawColouredFirePattern},
    Picture{"heat-bump", DrawHeatBump},
    Picture{"bolt-jagged", DrawJaggedBolt},
    Picture{"bolt-plasma", DrawPlasmaBolt},
    Picture{"ball-glints", DrawBallGlints},
    Picture{"ball-rim", DrawBallRim},
    Picture{"ball-stand", DrawBallStand},
    Picture{"glyph-strip", DrawGlyphStrip},
    Picture{"butterfly-body", DrawButterflyBody},
    Picture{"butterfly-wing", DrawButterflyWing},
    Picture{"clock-dial", DrawClockDial},
    Picture{"clock-hand", DrawClockHand},
    Picture{"demo-meadow", DrawDemoMeadow},
    Picture{"demo-coast", DrawDemoCoast},
    Picture{"demo-forest", DrawDemoForest},
    Picture{"demo-sparkle", DrawDemoSparkle},
    Picture{"demo-petal", DrawDemoPetal},
    Picture{"demo-raindrop", DrawDemoRaindrop},
    Picture{"demo-grass", DrawDemoGrass},
    Picture{"demo-flower", DrawDemoFlower},
    Picture{"demo-stars-1", [] { return DrawDemoStars(0); }},
    Picture{"demo-stars-2", [] { return DrawDemoStars(1); }},
    Picture{"demo-stars-3", [] { return DrawDemoStars(2); }},
    Picture{"demo-stars-4", [] { return DrawDemoStars(3); }},
    Picture{"demo-stars-5", [] { return DrawDemoStars(4); }},
    Picture{"demo-stars-6", [] { return DrawDemoStars(5); }},
    Picture{"demo-leaf", DrawDemoLeaf},
    Picture{"demo-lake-ripples", DrawDemoLakeRipples},
    Picture{"demo-mask-sea-far", DrawDemoMaskSeaFar},
    Picture{"demo-mask-sea-near", DrawDemoMaskSeaNear},
    Picture{"demo-mask-clouds", DrawDemoMaskClouds},
    Picture{"demo-mask-gulls", DrawDemoMaskGulls},
    Picture{"demo-mask-glints", DrawDemoMaskGlints},
    Picture{"demo-mask-sun", DrawDemoMaskSun},
    Picture{"demo-mask-sky", DrawDemoMaskSky},
    Picture{"demo-mask-firelight", DrawDemoMaskFirelight},
    Picture{"demo-mask-fire", DrawDemoMaskFire},
    Picture{"test-card", DrawTestCard},
};

}  // namespace

// A view of the static table, in the order listed above.
std::span<const Picture> Pictures() { return kPictures; }

const Picture* FindPicture(std::string_view name) {
  // A linear search comparing string_view contents; the first match wins. The returned pointer
  // refers into a static array, so it stays valid for the whole run.
  const auto found = std::ranges::find(kPictures, name, &Picture::name);
  return found == kPictures.end() ? nullptr : &*found;
}

}  // namespace tl::assetgen
