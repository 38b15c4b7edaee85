#pragma once
// The describe functions of the layer bases (json_binder.h says how they are
// used). Every level describes its base level first, then its own fields, so
// a layer's description lists all its levels' fields in one object. A layer
// family adds one function of the same shape and one line in kinds.cpp:
//
//   template <class B>
//   void Describe(B& b, DS_FishConstructor& layer) {
//     Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
//     b.Field("...", layer....);
//   }

#include "layers/base/base_sprite_prop.h"
#include "layers/base/ds_abobj_constructor.h"
#include "layers/base/view_obj_ctrl.h"
#include "layers/effects/background_copy.h"
#include "layers/effects/direction_based.h"
#include "layers/effects/fire_fx.h"
#include "layers/effects/fx_constructor.h"
#include "layers/effects/light_fx.h"
#include "layers/effects/move_fx.h"
#include "layers/effects/pattern_brush.h"
#include "layers/effects/water_fx.h"
#include "layers/effects/waves_fx.h"
#include "layers/objects3d/array_3d_in_2d.h"
#include "layers/objects3d/butterfly.h"
#include "layers/objects3d/clock.h"
#include "layers/objects3d/obj3d_ctrl.h"
#include "layers/particles/bird_constructor.h"
#include "layers/particles/discharge_constructor.h"
#include "layers/particles/discharge_fx_constructor.h"
#include "layers/particles/fish_constructor.h"
#include "layers/particles/flow_constructor.h"
#include "layers/particles/flower_constructor.h"
#include "layers/particles/fog_constructor.h"
#include "layers/particles/fx_particle_system_ctrl.h"
#include "layers/particles/ghost_constructor.h"
#include "layers/particles/glow_effect_ctrl.h"
#include "layers/particles/god_ray_constructor.h"
#include "layers/particles/grass_constructor.h"
#include "layers/particles/lighting_constructor.h"
#include "layers/particles/particle_system_ctrl.h"
#include "layers/particles/rain_constructor.h"
#include "layers/particles/sparkle_constructor.h"
#include "layers/particles/stat_obj_constructor.h"
#include "layers/sound/ds_sound_ctrl.h"
#include "layers/sound/ds_wav_constructor.h"

namespace tl::pack {

template <class B>
void Describe(B& b, DS_ABObj_Constructor& layer) {
  b.Field("name", layer.name);
}

template <class B>
void Describe(B& b, DS_ViewObjCtrl& layer) {
  Describe(b, static_cast<DS_ABObj_Constructor&>(layer));
  b.Field("viewRect", layer.viewRect);
  b.Field("viewX0", layer.viewX0);
  b.Field("viewX1", layer.viewX1);
  b.Field("viewY0", layer.viewY0);
  b.Field("viewY1", layer.viewY1);
  b.Field("viewFlag", layer.viewFlag);
  b.Field("speed", layer.speed);
}

template <class B>
void Describe(B& b, DS_BaseSpriteProp& layer) {
  Describe(b, static_cast<DS_ViewObjCtrl&>(layer));
  b.Field("count", layer.count);
  b.Field("size", layer.size);
  b.Field("transparency", layer.transparency);
  b.Field("blendMode", layer.blendMode);
  b.Field("color", layer.color);
  b.Field("fadeSpeed", layer.fadeSpeed);
  b.Field("fadeMin", layer.fadeMin);
  b.Field("fadeMax", layer.fadeMax);
  b.Field("sizeMin", layer.sizeMin);
  b.Field("sizeMax", layer.sizeMax);
  b.Field("spriteImage", layer.spriteImage);
  b.Field("overlayImage", layer.overlayImage);
  b.Field("reservedCount", layer.reservedCount);
  b.Field("reservedRate", layer.reservedRate);
  b.Field("stripFrames", layer.stripFrames);
  b.Field("stripRate", layer.stripRate);
  b.Field("stripEnabled", layer.stripEnabled);
  b.Field("imageMode", layer.imageMode);
  b.Field("flipV", layer.flipV);
  b.Field("flipH", layer.flipH);
  b.Field("redrawOnFrameChangeOnly", layer.redrawOnFrameChangeOnly);
}

// ---- Particle layers ----

// The particle base stores no section of its own.
template <class B>
void Describe(B& b, DS_ParticleSystemCtrl& layer) {
  Describe(b, static_cast<DS_BaseSpriteProp&>(layer));
}

template <class B>
void Describe(B& b, DS_SparkleConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
}

template <class B>
void Describe(B& b, DS_FlowConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("direction", layer.direction);
  b.Field("turbulence", layer.turbulence);
  b.Field("wobbleRate", layer.wobbleRate);
  b.Field("flowSpeed", layer.flowSpeed);
  b.Field("orientation", layer.orientation);
}

template <class B>
void Describe(B& b, DS_RainConstructor& layer) {
  Describe(b, static_cast<DS_FlowConstructor&>(layer));
}

template <class B>
void Describe(B& b, DS_FishConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("speedX", layer.speedX);
  b.Field("speedY", layer.speedY);
}

template <class B>
void Describe(B& b, DS_BirdConstructor& layer) {
  Describe(b, static_cast<DS_FishConstructor&>(layer));
}

template <class B>
void Describe(B& b, DS_GhostConstructor& layer) {
  Describe(b, static_cast<DS_FishConstructor&>(layer));
}

template <class B>
void Describe(B& b, DS_FogConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("driftX", layer.driftX);
  b.Field("driftY", layer.driftY);
}

template <class B>
void Describe(B& b, DS_GodRayConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("rayAngle", layer.rayAngle);
}

template <class B>
void Describe(B& b, DS_LightingConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
}

template <class B>
void Describe(B& b, DS_GrassConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("swayAmplitude", layer.swayAmplitude);
}

template <class B>
void Describe(B& b, DS_StatObjConstructor& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("placeRect", layer.placeRect);
  b.Field("rotation", layer.rotation);
}

template <class B>
void Describe(B& b, DS_FlowerConstructor& layer) {
  Describe(b, static_cast<DS_StatObjConstructor&>(layer));
  b.Field("swayAmplitude", layer.swayAmplitude);
}

template <class B>
void Describe(B& b, DS_DischargeConstructor& layer) {
  Describe(b, static_cast<DS_StatObjConstructor&>(layer));
}

// ---- Effect layers ----

template <class B>
void Describe(B& b, DS_FX_Constructor& layer) {
  Describe(b, static_cast<DS_ABObj_Constructor&>(layer));
  b.Field("speed", layer.speed);
  b.Field("usesBackground", layer.usesBackground);
  b.Field("maskId", layer.maskId);
  b.Field("maskName", layer.maskName);
  b.Field("maskFlag", layer.maskFlag);
  b.Field("effectLink", layer.effectLink);
  b.Field("zoom", layer.zoom);
}

template <class B>
void Describe(B& b, DS_PatternBrush& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("pattern", layer.pattern);
  b.Field("flipY", layer.flipY);
  b.Field("flipX", layer.flipX);
  b.Field("angle", layer.angle);
  b.Field("tileSize", layer.tileSize);
  b.Field("offsetX", layer.offsetX);
  b.Field("offsetY", layer.offsetY);
}

template <class B>
void Describe(B& b, DS_PatternBrushC& layer) {
  Describe(b, static_cast<DS_PatternBrush&>(layer));
}

template <class B>
void Describe(B& b, DS_BackgroundCopy& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("copyRect", layer.copyRect);
  b.Field("wrapY", layer.wrapY);
  b.Field("wrapX", layer.wrapX);
}

template <class B>
void Describe(B& b, DS_WavesFX& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("amplitude", layer.amplitude);
  b.Field("wavelength", layer.wavelength);
  b.Field("angle", layer.angle);
  b.Field("crossMode", layer.crossMode);
}

template <class B>
void Describe(B& b, DS_WaterFX& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("surface", layer.surface);
  b.Field("rippleSize", layer.rippleSize);
  b.Field("flowFar", layer.flowFar);
  b.Field("flowNear", layer.flowNear);
  b.Field("angle", layer.angle);
  b.Field("shadows", layer.shadows);
  b.Field("highlight", layer.highlight);
  b.Field("tint", layer.tint);
  b.Field("bumpMap", layer.bumpMap);
}

template <class B>
void Describe(B& b, DS_LightFX& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("intensity", layer.intensity);
  b.Field("lightMode", layer.lightMode);
}

template <class B>
void Describe(B& b, DS_DirectionBased& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("distance", layer.distance);
  b.Field("angle", layer.angle);
}

template <class B>
void Describe(B& b, DS_MoveFX& layer) {
  Describe(b, static_cast<DS_DirectionBased&>(layer));
  b.Field("moveMode", layer.moveMode);
}

template <class B>
void Describe(B& b, DS_FireFX& layer) {
  Describe(b, static_cast<DS_FX_Constructor&>(layer));
  b.Field("fireArea", layer.fireArea);
  b.Field("tipColor", layer.tipColor);
  b.Field("baseColor", layer.baseColor);
  b.Field("reserved1", layer.reserved1);
  b.Field("pattern", layer.pattern);
  b.Field("noise", layer.noise);
  b.Field("reserved2", layer.reserved2);
  b.Field("density", layer.density);
  b.Field("brightness", layer.brightness);
  b.Field("flameScale", layer.flameScale);
}

// ---- Effect particle layers ----

template <class B>
void Describe(B& b, DS_FXParticleSystemCtrl& layer) {
  Describe(b, static_cast<DS_ParticleSystemCtrl&>(layer));
  b.Field("effectLink", layer.effectLink);
}

template <class B>
void Describe(B& b, DS_GlowEffectCtrl& layer) {
  Describe(b, static_cast<DS_FXParticleSystemCtrl&>(layer));
  b.Field("glowColor", layer.glowColor);
  b.Field("glowStrength", layer.glowStrength);
}

// startPoint and endPoint are [x, y, z] in scene pixels.
template <class B>
void Describe(B& b, DS_DischargeFXConstructor& layer) {
  Describe(b, static_cast<DS_GlowEffectCtrl&>(layer));
  b.Field("startPoint", layer.startPoint);
  b.Field("endPoint", layer.endPoint);
  b.Field("jitter", layer.jitter);
  b.Field("boltStyle", layer.boltStyle);
  b.Field("flickerInterval", layer.flickerInterval);
  b.Field("morphRate", layer.morphRate);
}

// ---- 3D layers ----

template <class B>
void Describe(B& b, DS_3D_Obj_Ctrl& layer) {
  Describe(b, static_cast<DS_ViewObjCtrl&>(layer));
  b.Field("count", layer.count);
  b.Field("size", layer.size);
  b.Field("objectTexture", layer.objectTexture);
  b.Field("objectMesh", layer.objectMesh);
}

template <class B>
void Describe(B& b, DS_ButterflyConstructor& layer) {
  Describe(b, static_cast<DS_3D_Obj_Ctrl&>(layer));
  b.Field("bodyTexture", layer.bodyTexture);
  b.Field("bodyMesh", layer.bodyMesh);
  b.Field("tuningA", layer.tuningA);
  b.Field("tuningB", layer.tuningB);
  b.Field("wingScale", layer.wingScale);
}

// placeRect is in scene pixels; its extraX and extraY are the centre.
template <class B>
void Describe(B& b, DS_ClockConstructor& layer) {
  Describe(b, static_cast<DS_3D_Obj_Ctrl&>(layer));
  b.Field("placeRect", layer.placeRect);
  b.Field("handTexture", layer.handTexture);
}

// meshFile and textureFile are embedded files; fallDirection is in degrees.
template <class B>
void Describe(B& b, DS_3D_in_2D_array_Constructor& layer) {
  Describe(b, static_cast<DS_ABObj_Constructor&>(layer));
  b.Field("count", layer.count);
  b.Field("meshFile", layer.meshFile);
  b.Field("textureFile", layer.textureFile);
  FallSettings& fall = layer.fallSettings;
  b.Field("leafSize", fall.leafSize);
  b.Field("fallSpeed", fall.fallSpeed);
  b.Field("wobble", fall.wobble);
  b.Field("wobbleChanges", fall.wobbleChanges);
  b.Field("spin", fall.spin);
  std::int32_t direction = fall.FallDirection();
  b.Field("fallDirection", direction);
  fall.SetFallDirection(direction);
}

// ---- Sound layers ----

template <class B>
void Describe(B& b, DS_Sound_Ctrl& layer) {
  Describe(b, static_cast<DS_ABObj_Constructor&>(layer));
  b.Field("volume", layer.volume);
  b.Field("pan", layer.pan);
  b.Field("playMode", layer.playMode);
  b.Field("minPause", layer.minPause);
  b.Field("maxPause", layer.maxPause);
}

template <class B>
void Describe(B& b, DS_WAV_Constructor& layer) {
  Describe(b, static_cast<DS_Sound_Ctrl&>(layer));
  b.Field("waveFile", layer.waveFile);
}

}  // namespace tl::pack
