#pragma once
// The describe functions of the scenes and their camera (json_binder.h says
// how they are used). A special scene kind describes its DS_2D_Light part
// first, then its own fields, and joins SceneKinds() in kinds.cpp.

#include "scenes/ds_2d_light.h"
#include "scenes/dsm_camera.h"
#include "scenes/fake_lake_2d.h"
#include "scenes/fake_undervater.h"
#include "scenes/flame_light.h"
#include "scenes/glass_ball_light.h"
#include "scenes/matrix_code_light.h"
#include "scenes/water_ring_light.h"
#include "tools/pack/describe_layers.h"

namespace tl::pack {

template <class B>
void Describe(B& b, DSM_Camera& camera) {
  b.Field("motion", camera.motion);
  b.Field("zoom", camera.zoom);
  b.Field("speed", camera.speed);
}

template <class B>
void Describe(B& b, DS_2D_Light& scene) {
  b.Field("pictureLink", scene.PictureLink());
  b.Object("camera", scene.Camera());
}

// The fire is the scene's own fire layer, described as a layer without its class.
template <class B>
void Describe(B& b, DS_FlameLight& scene) {
  Describe(b, static_cast<DS_2D_Light&>(scene));
  b.Field("fireEnabled", scene.fireEnabled);
  b.Field("distortionEnabled", scene.distortionEnabled);
  b.Field("flameOffset", scene.flameOffset);
  b.Field("bumpPicture", scene.distortion.bumpPicture);
  b.Field("distortionEffect", scene.distortion.effectFile);
  b.Field("distortionSpeed", scene.distortion.speed);
  b.Field("distortionStrength", scene.distortion.strength);
  b.Field("bumpScale", scene.distortion.bumpScale);
  b.Object("fire", *scene.fire);
}

template <class B>
void Describe(B& b, DS_GlassBallLight& scene) {
  Describe(b, static_cast<DS_2D_Light&>(scene));
  b.Field("overlay1Picture", scene.overlay1Picture);
  b.Field("overlay2Picture", scene.overlay2Picture);
  b.Field("standPicture", scene.standPicture);
  b.Field("backdropPicture", scene.backdropPicture);
  b.Field("spinSpeed", scene.spinSpeed);
  b.Field("ballPosition", scene.ballPosition);
  b.Field("ballSize", scene.ballSize);
  b.Field("lensDepth", scene.lensDepth);
  b.Field("overlay1On", scene.overlay1On);
  b.Field("overlay2On", scene.overlay2On);
  b.Field("standOn", scene.standOn);
  b.Field("backdropMode", scene.backdropMode);
  b.Field("motionMode", scene.motionMode);
  b.Field("gradientTop", scene.gradientTop);
  b.Field("gradientBottom", scene.gradientBottom);
}

template <class B>
void Describe(B& b, DS_MatrixCodeLight& scene) {
  Describe(b, static_cast<DS_2D_Light&>(scene));
  b.Field("cellSize", scene.cellSize);
  b.Field("density", scene.density);
  b.Field("spinnerCount", scene.spinnerCount);
  b.Field("glowOn", scene.glowOn);
  b.Field("displayMode", scene.displayMode);
  b.Field("insertMode", scene.insertMode);
  b.Field("glyphColor", scene.glyphColor);
  b.Field("brightColor", scene.brightColor);
  b.Field("transparency", scene.transparency);
  b.Field("glyphPicture", scene.glyphPicture);
}

template <class B>
void Describe(B& b, DS_WaterRingLight& scene) {
  Describe(b, static_cast<DS_2D_Light&>(scene));
  b.Field("waveSpeed", scene.waveSpeed);
  b.Field("rowDensity", scene.rowDensity);
  b.Field("gridDensity", scene.gridDensity);
  b.Field("dropStrength", scene.dropStrength);
  b.Field("calmness", scene.calmness);
  b.Field("depth", scene.depth);
  b.Field("dropRate", scene.dropRate);
  b.Field("highlight", scene.highlight);
  b.Field("highlightSharpness", scene.highlightSharpness);
  b.Field("layersUnderWater", scene.layersUnderWater);
}

// The underwater scene's own effect: an effect layer's fields without its class.
template <class B>
void Describe(B& b, DS_UnderwaterFX& effect) {
  Describe(b, static_cast<DS_FX_Constructor&>(effect));
  b.Field("amplitude", effect.amplitude);
  b.Field("wavelength", effect.wavelength);
}

template <class B>
void Describe(B& b, FakeUndervater& scene) {
  Describe(b, static_cast<DS_2D_Light&>(scene));
  b.Object("underwater", scene.Underwater());
}

// bumpId names the ripples among the GUID pictures; give it, or the lake
// gets a new random key and the archive differs from pack to pack.
template <class B>
void Describe(B& b, FakeLake2D& scene) {
  Describe(b, static_cast<DS_2D_Light&>(scene));
  b.Field("speed", scene.speed);
  b.Field("tiling", scene.tiling);
  b.Field("horizon", scene.horizon);
  b.Field("waveStrength", scene.waveStrength);
  b.Field("tintStrength", scene.tintStrength);
  b.Field("tintFalloff", scene.tintFalloff);
  b.Field("normalAmplitude", scene.normalAmplitude);
  b.Field("bandHeight", scene.bandHeight);
  b.Field("reflectionSize", scene.reflectionSize);
  b.Field("tintColor", scene.tintColor);
  b.Field("bumpId", scene.bumpId);
  b.Field("bumpName", scene.bumpName);
  b.Field("bumpFlag", scene.bumpFlag);
}

}  // namespace tl::pack
