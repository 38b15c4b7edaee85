#pragma once
// DS_SlideContainer: one slide of the show: how long it fades in, shows and
// fades out, its scene, and its visual and sound layers. Preparing the slide
// turns every layer into its run-time object; from then on only the objects
// exist.

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/ds_string.h"
#include "archive/item.h"
#include "params/media_param_t.h"

namespace tl {

class DS_2D_Light;
class DS_ABObj;
class DS_ABObj_Constructor;
struct ScreenContext;

class DS_SlideContainer final : public DS_IOF_Item {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_SlideContainer";

  DS_SlideContainer();
  ~DS_SlideContainer() override;

  // Reads the fields of `version` (the header already read).
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  // Writes version 2; once prepared, the layers written are the objects' copies.
  void Write(DS_IOF_Virtual& stream) const override;
  void ReleaseResources(ScreenContext& screen);

  // Prepares the scene for `screen`, creates the run-time objects of both
  // layer lists in order and destroys the layers.
  void Prepare(ScreenContext& screen);

  MediaParamT<std::uint32_t> fadeInSeconds;
  MediaParamT<std::uint32_t> fadeOutSeconds;
  MediaParamT<std::uint32_t> showSeconds;
  MediaParamT<std::int32_t> slideOption;  // kept for the authoring tool
  MediaParamTB<ds_string> name;           // kept for the authoring tool
  std::shared_ptr<DS_2D_Light> scene;
  std::vector<std::shared_ptr<DS_ABObj>> visualObjects;
  std::vector<std::shared_ptr<DS_ABObj>> soundObjects;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> visualLayers;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> soundLayers;
};

}  // namespace tl
