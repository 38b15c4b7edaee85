#pragma once
// MusicPlayer: the slide show's background music. It plays the show's audio
// files one after the other in list order, over and over; a single file loops.
//
//   MusicPlayer music(
//       [] { SDL_Event e{}; e.type = musicEventType; SDL_PushEvent(&e); },   // mixing thread
//       [&] { return MusicVolumeLevel(settings.volume, settings.mute != 0); });
//   music.Start(show.AudioFilePaths());          // when the show has loaded
//   ... on musicEventType, on the main thread:
//   for (int code; (code = music.FetchEvent()) != -1;) music.MediaEvent(code);
//
// A file that has played to its end is announced on the mixing thread through
// `postCompletion`, which must do no more than post a notice to the main loop;
// the main loop takes the completion with FetchEvent and hands it to
// MediaEvent, which starts the next file.
//
// The paths come from projects, so a file is read only when it is a regular
// file (a symbolic link counts as what it points to; a FIFO, a device, a
// folder are refused without blocking), of at most kMaxMusicFileBytes, and
// its bytes pass our own checks before the mixer decodes them, from memory
// (sound/music_file.h). WAV and Ogg Vorbis play; every other format is
// refused. A file that cannot be played gives one line on standard error
// naming it, and the next file is tried; nothing else is reported. One player
// exists at a time (the mixer has one music stream).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tl {

class MusicPlayer {
 public:
  // The event code of a file that has played to its end; other codes are ignored.
  static constexpr int kComplete = 1;
  static constexpr int kNoEvent = -1;

  // `readVolume`, when given, is asked for the volume (hundredths of a
  // decibel) each time a file starts; otherwise the last SetVolume holds.
  explicit MusicPlayer(std::function<void()> postCompletion, std::function<std::int32_t()> readVolume = {});
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Takes the show's files; the cursor goes to the first, which plays, and
  // moves on. An empty list plays nothing.
  void Start(std::vector<std::filesystem::path> files);
  // Sets the volume (from readVolume when given), then plays one file from its
  // beginning, once, replacing what played. False (and one line on standard
  // error) when it cannot play.
  bool Play(const std::filesystem::path& file);
  // Play for a file's bytes already read; `name` names it in the diagnostic.
  bool PlayBytes(std::string_view name, std::vector<std::uint8_t> bytes);

  // A completion waiting for the main thread: kComplete, or kNoEvent.
  int FetchEvent();
  // Advances the music on a completion (kComplete).
  void MediaEvent(int code);

  // Hundredths of a decibel, kSilentLevel to 0.
  void SetVolume(std::int32_t level);
  std::int32_t Volume() const { return volume_; }

  // Stops the music; completions not yet fetched are dropped.
  void Stop();
  // Stops for good: nothing plays afterwards.
  void Release();

  const std::vector<std::filesystem::path>& Files() const { return files_; }
  // The index of the next file to play; Files().size() when at the end.
  std::size_t Cursor() const { return cursor_; }

 private:
  struct Music;
  static void OnFinished();
  void ApplyVolume();
  // Plays the file under the cursor and moves the cursor on; when it cannot
  // play, the next files in turn, each at most once.
  void PlayAtCursor();

  std::function<void()> postCompletion_;
  std::function<std::int32_t()> readVolume_;
  std::vector<std::filesystem::path> files_;
  std::size_t cursor_ = 0;
  std::unique_ptr<Music> current_;
  std::int32_t volume_ = 0;
  bool released_ = false;
  std::atomic<int> pending_{0};  // completions not yet fetched; counted on the mixing thread
};

}  // namespace tl
