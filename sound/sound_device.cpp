#include "sound/sound_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <iostream>

#include "sound/sound_levels.h"

namespace tl {
namespace {

// Frames the mixer fills at a time: about 23 ms, short enough for a one-shot
// to start in the frame that asked for it.
constexpr int kMixFrames = 1024;
// Channels mixed at once to start with; SoundBuffer adds more when all are busy.
constexpr int kInitialMixChannels = 16;
// The one compressed music format played (sound/music_file.h); WAV needs no codec.
constexpr int kCodecs = MIX_INIT_OGG;

struct DeviceState {
  bool open = false;
  bool failureReported = false;
  std::uint32_t generation = 0;
  std::int32_t outputVolume = kFullLevel;
  std::atomic<float> outputGain{1.0f};
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

bool Fail(const char* what, const char* why) {
  DeviceState& state = State();
  if (!state.failureReported) {
    std::cerr << "sound: " << what << ": " << why << "; playing without sound\n";
    state.failureReported = true;
  }
  return false;
}

}  // namespace

bool SoundDevice::Open() {
  DeviceState& state = State();
  if (state.open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail("no audio output", SDL_GetError());
  // No format change allowed: SDL converts to whatever the hardware takes, and
  // the mixer's format stays the one every buffer is converted to.
  if (Mix_OpenAudioDevice(kOutputRate, AUDIO_S16SYS, kOutputChannels, kMixFrames, nullptr, 0) != 0) {
    const bool result = Fail("cannot open the audio output", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }
  // A codec that is missing leaves its format unplayable, nothing else.
  Mix_Init(kCodecs);
  Mix_AllocateChannels(kInitialMixChannels);
  state.open = true;
  ++state.generation;
  return true;
}

bool SoundDevice::IsOpen() { return State().open; }

void SoundDevice::Close() {
  DeviceState& state = State();
  if (!state.open) return;
  Mix_HaltChannel(-1);
  // A stop is no completion: the music player sets its hook again when it plays.
  Mix_HookMusicFinished(nullptr);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  state.open = false;
}

std::uint32_t SoundDevice::Generation() { return State().generation; }

void SoundDevice::SetOutputVolume(std::int32_t level) {
  DeviceState& state = State();
  state.outputVolume = std::clamp(level, kSilentLevel, kFullLevel);
  state.outputGain.store(LinearGain(state.outputVolume));
}

std::int32_t SoundDevice::OutputVolume() { return State().outputVolume; }

float SoundDevice::OutputGain() { return State().outputGain.load(std::memory_order_relaxed); }

}  // namespace tl
