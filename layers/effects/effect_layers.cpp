/*
 * Lists the effect layer types the archive can create, each registered under the class name its
 * items are written with.
 */
#include "layers/effects/effect_layers.h"

#include "archive/factory.h"
#include "layers/effects/background_copy.h"
#include "layers/effects/fire_fx.h"
#include "layers/effects/light_fx.h"
#include "layers/effects/move_fx.h"
#include "layers/effects/pattern_brush.h"
#include "layers/effects/water_fx.h"
#include "layers/effects/waves_fx.h"

namespace tl {

// Eight types are registered, each under its own kClassName; the DS_DirectionBased base is not
// among them.
void RegisterEffectLayers() {
  RegisterLayer<DS_PatternBrush>(DS_PatternBrush::kClassName);
  RegisterLayer<DS_PatternBrushC>(DS_PatternBrushC::kClassName);
  RegisterLayer<DS_BackgroundCopy>(DS_BackgroundCopy::kClassName);
  RegisterLayer<DS_WavesFX>(DS_WavesFX::kClassName);
  RegisterLayer<DS_WaterFX>(DS_WaterFX::kClassName);
  RegisterLayer<DS_LightFX>(DS_LightFX::kClassName);
  RegisterLayer<DS_MoveFX>(DS_MoveFX::kClassName);
  RegisterLayer<DS_FireFX>(DS_FireFX::kClassName);
}

}  // namespace tl
