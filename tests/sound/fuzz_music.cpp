// Feeds arbitrary bytes to the background music as the saver plays a file:
// our checks, then the mixer's decoder reading the checked bytes from memory
// on the output's mixing thread (SDL's file-writing driver, writing to
// /dev/null without pausing, so that the thread mixes as fast as it can; it
// runs for the whole run). A file that passes the checks plays until it ends
// or for kPasses mixing passes. Any crash, sanitizer report or hang is a
// fault, and so is a checked file that does not pass its check again
// unchanged.

#include <SDL_mixer.h>
#include <ogg/ogg.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "sound/music_file.h"
#include "sound/music_player.h"
#include "sound/sound_device.h"

namespace {

// 16 passes of 1,024 frames: the headers and the first packets of any file.
constexpr int kPasses = 16;

std::mutex mutex;
std::condition_variable changed;
int passes = 0;
bool finished = false;

void CountPass(void*, Uint8*, int) {
  const std::lock_guard lock(mutex);
  ++passes;
  changed.notify_all();
}

void Finished() {
  const std::lock_guard lock(mutex);
  finished = true;
  changed.notify_all();
}

void SetPageChecksums(std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kHeader = 27;
  std::size_t at = 0;
  while (bytes.size() - at >= kHeader && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at - kHeader < segments) return;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += bytes[at + kHeader + i];
    if (bytes.size() - at - kHeader - segments < body) return;
    ogg_page page{bytes.data() + at, static_cast<long>(kHeader + segments), bytes.data() + at + kHeader + segments,
                  static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += kHeader + segments + body;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  // The player's one line per refused file would fill the log; crashes and
  // sanitizer reports do not go through std::cerr.
  std::cerr.rdbuf(nullptr);
  if (!tl::SoundDevice::Open()) std::abort();
  Mix_SetPostMix(CountPass, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  SetPageChecksums(bytes);
  const auto checked = tl::CheckMusic(bytes);
  if (!checked) return 0;  // the player refuses it the same way, before any library
  const auto again = tl::CheckMusic(checked->bytes);
  if (!again || again->format != checked->format || again->bytes != checked->bytes) std::abort();

  tl::MusicPlayer music(Finished);
  {
    const std::lock_guard lock(mutex);
    passes = 0;
    finished = false;
  }
  if (music.PlayBytes("fuzz input", bytes)) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [] { return finished || passes >= kPasses; });
  }
  return 0;
}
