#pragma once
// DS_BaseSpriteProp: the properties every sprite-based layer shares: how many
// sprites, their size, transparency, blending and colour, how they fade, and
// the picture they show (a still or animated picture, optionally a horizontal
// strip of frames, optionally with a second picture drawn over it).
//
// Archives of the first version carried the picture itself (a list of file
// records, one more record and the frame durations) instead of links; those
// are kept in the legacy members until the particle layer turns them into
// spriteImage before use.

#include <cstdint>
#include <vector>

#include "archive/embedded_file.h"
#include "archive/iof_stream.h"
#include "archive/primitives.h"
#include "document/file_link.h"
#include "layers/base/view_obj_ctrl.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"

namespace tl {

// One sprite of a particle layer; the particle families define it.
struct ParticleRecord;

class DS_BaseSpriteProp : public DS_ViewObjCtrl {
 public:
  static constexpr std::uint32_t kVersion = 6;
  static constexpr char16_t kClassName[] = u"DS_BaseSpriteProp";
  // alpha = truncate(255 − 2.55 × transparency): 0 is opaque, 100 invisible.
  static constexpr float kTransparencyScale = -2.55f;
  static constexpr float kTransparencyOffset = 255.0f;
  static constexpr std::uint32_t kDefaultColor = 0x00FFFFFF;  // white, 0x00BBGGRR

  // The DS_ViewObjCtrl level first, then the fields. Versions 1 and 2 store
  // the speed again after `count`, replacing the one of the view level.
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void ReadLevel(DS_IOF_Virtual& stream);
  // The current version; legacy picture data is not written.
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // Places a new or recycled particle; the families override it.
  virtual void InitParticle(ParticleRecord& particle);
  // Moves one particle by `step`; the families override it.
  virtual void MoveParticle(ParticleRecord& particle);
  // The strip frame after `index`: (index + 1) mod stripFrames, and 0 for a
  // strip of 0 frames.
  virtual std::uint32_t NextStripFrame(std::uint32_t index) const;

  // The derived opacity byte of `transparency`.
  std::uint8_t Alpha() const { return transparency.Derived(); }

  MediaParamT<std::uint32_t> count;
  MediaParamT<std::uint32_t> size;
  UINTSclaleTo<std::uint8_t> transparency;
  MediaParamT<std::int32_t> blendMode;  // 0 normal, otherwise additive
  MediaColor color;
  float fadeSpeed = 0.0f;
  float fadeMin = 0.0f;
  float fadeMax = 1.0f;
  float sizeMin = 1.0f;
  float sizeMax = 1.0f;
  DS_ImageFileLink spriteImage;
  DS_ImageFileLink overlayImage;    // none when its path is empty
  std::uint32_t reservedCount = 1;  // archived and copied; playback ignores it
  float reservedRate = 0.0f;        // archived and copied; playback ignores it
  std::uint32_t stripFrames = 1;
  float stripRate = 0.0f;  // strip frames per second
  Flag stripEnabled;
  std::int32_t imageMode = 0;  // 1: spriteImage names a frame sequence
  MediaParamT<std::int32_t> flipV;
  MediaParamT<std::int32_t> flipH;
  MediaParamT<std::int32_t> redrawOnFrameChangeOnly;

  // Picture data of version 1 archives.
  std::vector<EmbeddedFile> legacyFiles;
  EmbeddedFile legacyFile;
  std::vector<float> legacyFrameDurations;

 protected:
  DS_BaseSpriteProp();
  DS_BaseSpriteProp(const DS_BaseSpriteProp& other) = default;
  DS_BaseSpriteProp& operator=(const DS_BaseSpriteProp&) = delete;
};

}  // namespace tl
