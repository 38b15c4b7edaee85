#include "sound/music_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/diagnostic_text.h"
#include "sound/music_file.h"
#include "sound/sound_device.h"
#include "sound/sound_levels.h"

namespace tl {
namespace {

// The mixer's finish hook takes no argument: the one player it reports to.
std::atomic<MusicPlayer*> activePlayer{nullptr};

// `name` is already fit for a diagnostic; `why` may carry a library's text.
bool Refuse(std::string_view name, const std::string& why) {
  std::cerr << "music: cannot play " << name << ": " << DiagnosticText(why) << '\n';
  return false;
}

// The file's name as a diagnostic shows it: quoted, control characters escaped.
std::string Quoted(const std::filesystem::path& file) { return "\"" + DiagnosticText(file.string()) + "\""; }

Mix_MusicType MixerType(MusicFormat format) { return format == MusicFormat::OggVorbis ? MUS_OGG : MUS_WAV; }

}  // namespace

struct MusicPlayer::Music {
  Music() = default;
  // The mixer reads `bytes` for as long as the music lives.
  ~Music() { Mix_FreeMusic(music); }
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;
  std::vector<std::uint8_t> bytes;
  Mix_Music* music = nullptr;
};

MusicPlayer::MusicPlayer(std::function<void()> postCompletion, std::function<std::int32_t()> readVolume)
    : postCompletion_(std::move(postCompletion)), readVolume_(std::move(readVolume)) {
  MusicPlayer* expected = nullptr;
  if (!activePlayer.compare_exchange_strong(expected, this)) {
    throw std::logic_error("MusicPlayer: only one player may exist at a time");
  }
}

MusicPlayer::~MusicPlayer() {
  Release();
  activePlayer.store(nullptr);
}

void MusicPlayer::OnFinished() {
  MusicPlayer* player = activePlayer.load();
  if (player == nullptr) return;
  player->pending_.fetch_add(1);
  if (player->postCompletion_) player->postCompletion_();
}

void MusicPlayer::Start(std::vector<std::filesystem::path> files) {
  files_ = std::move(files);
  cursor_ = 0;
  PlayAtCursor();
}

bool MusicPlayer::Play(const std::filesystem::path& file) {
  if (released_ || !SoundDevice::Open()) return false;
  auto bytes = ReadMusicFile(file);
  if (!bytes) return Refuse(Quoted(file), bytes.error());
  return PlayBytes(Quoted(file), std::move(*bytes));
}

bool MusicPlayer::PlayBytes(std::string_view name, std::vector<std::uint8_t> bytes) {
  if (released_ || !SoundDevice::Open()) return false;
  auto checked = CheckMusic(std::move(bytes));
  if (!checked) return Refuse(name, checked.error());
  auto music = std::make_unique<Music>();
  music->bytes = std::move(checked->bytes);
  // From memory (checked bytes fit an int), of the type checked: the mixer
  // never opens the path nor guesses the format.
  SDL_RWops* source = SDL_RWFromConstMem(music->bytes.data(), static_cast<int>(music->bytes.size()));
  if (source == nullptr) return Refuse(name, SDL_GetError());
  music->music = Mix_LoadMUSType_RW(source, MixerType(checked->format), 1);
  if (music->music == nullptr) return Refuse(name, Mix_GetError());
  // The volume before the start, so that no sample is mixed at the old one.
  if (readVolume_) volume_ = std::clamp(readVolume_(), kSilentLevel, kFullLevel);
  ApplyVolume();
  Mix_HookMusicFinished(OnFinished);
  // Replacing a playing file stops it without a completion.
  if (Mix_PlayMusic(music->music, 0) != 0) return Refuse(name, Mix_GetError());
  current_ = std::move(music);
  return true;
}

int MusicPlayer::FetchEvent() {
  int waiting = pending_.load();
  while (waiting > 0) {
    if (pending_.compare_exchange_weak(waiting, waiting - 1)) return kComplete;
  }
  return kNoEvent;
}

void MusicPlayer::MediaEvent(int code) {
  if (code != kComplete || released_) return;
  if (cursor_ == files_.size()) {
    if (files_.size() == 1) {
      // A single file loops: back to its beginning.
      if (current_ && SoundDevice::IsOpen()) {
        Mix_HookMusicFinished(OnFinished);
        Mix_PlayMusic(current_->music, 0);
      }
      return;
    }
    cursor_ = 0;
  }
  PlayAtCursor();
}

void MusicPlayer::PlayAtCursor() {
  // Without this bound a list whose every file fails would never stop trying.
  for (std::size_t tried = 0; tried < files_.size() && cursor_ < files_.size(); ++tried) {
    const bool played = Play(files_[cursor_]);
    ++cursor_;
    if (played) return;
    if (cursor_ == files_.size()) cursor_ = 0;
  }
}

void MusicPlayer::SetVolume(std::int32_t level) {
  volume_ = std::clamp(level, kSilentLevel, kFullLevel);
  ApplyVolume();
}

void MusicPlayer::ApplyVolume() {
  if (SoundDevice::IsOpen()) Mix_VolumeMusic(MixerVolume(volume_, MIX_MAX_VOLUME));
}

void MusicPlayer::Stop() {
  if (SoundDevice::IsOpen()) {
    // Halting calls the finish hook; a stop is no completion.
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
  }
  pending_.store(0);
}

void MusicPlayer::Release() {
  Stop();
  current_.reset();
  released_ = true;
}

}  // namespace tl
