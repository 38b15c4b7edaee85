/*
 * Reads, writes and prepares one slide. Reading fills the timing fields, the name, the scene and
 * the two layer lists. Prepare turns each layer into a run-time object and empties the lists,
 * after which Write takes the layers from the objects. ReadSlide builds a slide through the slide
 * registry.
 */
#include "show/slide_container.h"

#include "archive/factory.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/ds_abobj_constructor.h"
#include "scenes/ds_2d_light.h"

namespace tl {

namespace {

// Reads a count and then that many layers. A list stops at the first layer that
// cannot be read (an unknown class or the end of the data): what follows could
// only be misread, and a count from the archive must not drive a long loop.
void ReadLayerList(DS_IOF_Virtual& stream, std::vector<std::unique_ptr<DS_ABObj_Constructor>>& layers) {
  std::uint32_t count = 0;
  stream.ReadULong(count);
  for (std::uint32_t i = 0; i < count && !stream.Fault(); ++i) {
    std::unique_ptr<DS_ABObj_Constructor> layer = ReadLayer(stream);
    if (!layer) break;
    layers.push_back(std::move(layer));
  }
}

// Writes the layers while any exist, else the prepared objects' layers; the count written always
// matches the entries that follow.
template <class Layers, class Objects>
void WriteLayerList(DS_IOF_Virtual& stream, const Layers& layers, const Objects& objects) {
  if (!layers.empty()) {
    stream.WriteULong(static_cast<std::uint32_t>(layers.size()));
    for (const auto& layer : layers) layer->Write(stream);
    return;
  }
  stream.WriteULong(static_cast<std::uint32_t>(objects.size()));
  for (const auto& object : objects) object->Layer().Write(stream);
}

}  // namespace

std::unique_ptr<DS_SlideContainer> ReadSlide(DS_IOF_Virtual& stream) { return ReadRegistered(stream, SlideRegistry()); }

// These defaults hold for a slide built in memory; ReadItem overwrites all three.
DS_SlideContainer::DS_SlideContainer() {
  fadeInSeconds.StoreRaw(1);
  fadeOutSeconds.StoreRaw(1);
  showSeconds.StoreRaw(10);
}

DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::ReadItem(DS_IOF_Virtual& stream, std::uint32_t version) {
  fadeInSeconds.ReadRaw(stream);
  fadeOutSeconds.ReadRaw(stream);
  showSeconds.ReadRaw(stream);
  slideOption.ReadRaw(stream);
  name.ReadRaw(stream);
  // A null result leaves `scene` unchanged, and the fault check below stops before any layer is
  // read.
  if (std::unique_ptr<DS_2D_Light> read = ReadScene(stream)) scene = std::move(read);
  if (stream.Fault()) return;
  ReadLayerList(stream, visualLayers);
  // Archives of version 1 carry no sound layer list; only version 2 and later read one.
  if (version > 1 && !stream.Fault()) ReadLayerList(stream, soundLayers);
}

void DS_SlideContainer::Write(DS_IOF_Virtual& stream) const {
  WriteItemHeader(stream, kClassName, kVersion);
  fadeInSeconds.Write(stream);
  fadeOutSeconds.Write(stream);
  showSeconds.Write(stream);
  slideOption.Write(stream);
  name.Write(stream);
  // A slide without a scene writes nothing in its place.
  if (scene) scene->Write(stream);
  WriteLayerList(stream, visualLayers, visualObjects);
  WriteLayerList(stream, soundLayers, soundObjects);
}

void DS_SlideContainer::ReleaseResources(ScreenContext& screen) {
  if (scene) scene->ReleaseDeviceResources(screen);
}

void DS_SlideContainer::Prepare(ScreenContext& screen) {
  if (scene) {
    scene->CreateDeviceResources(screen);
    // The scene is sized 1 by 1 here; Activate resizes it to the back buffer when the slide
    // becomes current.
    scene->Resize(screen, 1, 1);
  }
  for (const auto& layer : visualLayers) {
    // A layer whose CreateObject returns null leaves no object, so an object list can be shorter
    // than its layer list was.
    if (std::unique_ptr<DS_ABObj> object = layer->CreateObject(screen)) visualObjects.push_back(std::move(object));
  }
  for (const auto& layer : soundLayers) {
    if (std::unique_ptr<DS_ABObj> object = layer->CreateObject(screen)) soundObjects.push_back(std::move(object));
  }
  // Emptying the layer lists is what makes Write fall back to the objects.
  visualLayers.clear();
  soundLayers.clear();
}

}  // namespace tl
