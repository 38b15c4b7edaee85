// The demo's twinkling stars: a tile of small stars on transparent ground,
// in six frames in which each star brightens and dims at its own pace. The
// tile repeats seamlessly: a star near an edge is drawn again across it.

#include <cmath>

#include "tools/assetgen/demo_pictures.h"
#include "tools/assetgen/paint.h"

namespace tl::assetgen {

DecodedImage DrawDemoStars(int frame) {
  constexpr std::uint32_t kSize = 128;
  constexpr int kStars = 22;
  constexpr float kTwoPi = 6.2831853f;
  Canvas canvas(kSize, kSize, Rgba{1, 1, 1, 0});
  Random random(0x5EED5A125ULL);
  for (int star = 0; star < kStars; ++star) {
    const float x = random.Range(0, kSize), y = random.Range(0, kSize);
    const float size = random.Range(0.8f, 2.2f);
    const float pace = random.Range(0, 1);  // where in its cycle the star starts
    const float warmth = random.Range(0, 1);
    const float twinkle = 0.55f + 0.45f * std::cos(kTwoPi * (pace + static_cast<float>(frame) / 6.0f));
    const Rgba light{0.85f + 0.15f * warmth, 0.9f, 1.0f - 0.2f * warmth, 1};
    for (const float dx : {-1.0f, 0.0f, 1.0f}) {
      for (const float dy : {-1.0f, 0.0f, 1.0f}) {
        canvas.Glow(x + dx * kSize, y + dy * kSize, size * 1.6f, light, twinkle);
      }
    }
  }
  return canvas.ToImage(true);
}

}  // namespace tl::assetgen
