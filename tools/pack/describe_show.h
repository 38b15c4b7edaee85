#pragma once
// The describe functions of the slide show, its slides and its music files
// (json_binder.h says how they are used). Field names are the members' names.

#include "layers/base/ds_abobj_constructor.h"
#include "scenes/ds_2d_light.h"
#include "show/audio_file.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "tools/pack/kinds.h"

namespace tl::pack {

template <class B>
void Describe(B& b, DS_AudioFile& file) {
  b.Field("label", file.label);
  b.Field("file", file.file);
}

template <class B>
void Describe(B& b, DS_SlideContainer& slide) {
  b.Field("fadeInSeconds", slide.fadeInSeconds);
  b.Field("fadeOutSeconds", slide.fadeOutSeconds);
  b.Field("showSeconds", slide.showSeconds);
  b.Field("slideOption", slide.slideOption);
  b.Field("name", slide.name);
  b.Polymorphic("scene", slide.scene, SceneKinds());
  b.PolymorphicList("visualLayers", slide.visualLayers, LayerKinds());
  b.PolymorphicList("soundLayers", slide.soundLayers, LayerKinds());
}

template <class B>
void Describe(B& b, DS_SlideShow_Light& show) {
  b.ItemList("slides", show.slides);
  b.ItemList("audioFiles", show.audioFiles);
}

}  // namespace tl::pack
