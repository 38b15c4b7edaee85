#include "layers/sound/sound_layers.h"

#include "archive/factory.h"
#include "layers/sound/ds_wav_constructor.h"

namespace tl {

void RegisterSoundLayers() { RegisterLayer<DS_WAV_Constructor>(DS_WAV_Constructor::kClassName); }

}  // namespace tl
