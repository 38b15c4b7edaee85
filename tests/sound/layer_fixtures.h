#pragma once
// Sound layers over a resource store that embeds their WAV files.

#include <memory>
#include <utility>
#include <vector>

#include "document/doc_res_device.h"
#include "document/doc_res_manager.h"
#include "document/file_link.h"
#include "drawing/screen_context.h"
#include "layers/sound/ds_wav_constructor.h"
#include "tests/sound/wav_fixtures.h"

namespace tl::test {

// A store whose "other files" table holds each file as one record, and a
// screen (without a device) that plays from it.
class SoundStore {
 public:
  explicit SoundStore(const std::vector<std::pair<FileLinkKey, Bytes>>& files);
  SoundStore(const SoundStore&) = delete;
  SoundStore& operator=(const SoundStore&) = delete;

  ScreenContext& Screen() { return screen_; }

 private:
  DecodeOnlyDocResDevice device_;
  std::unique_ptr<DS_DocResManager> store_;
  ScreenContext screen_;
};

struct LayerValues {
  std::uint32_t volume = 100;
  std::uint32_t pan = 50;
  std::int32_t playMode = 0;
  std::uint32_t minPause = 0;
  std::uint32_t maxPause = 5;
};
std::unique_ptr<DS_WAV_Constructor> WavLayer(const FileLinkKey& link, const LayerValues& values = {});

}  // namespace tl::test
