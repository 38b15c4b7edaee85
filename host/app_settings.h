#pragma once
// The application's own settings: picture position, sound volume, balance and
// mute, kept as DWORD values under the settings key of the current user. The
// value names hold two double-quote characters each, the first and the last.
//
// Writes change the store; the caller saves it (see SettingsStore::Save), so
// the values of one user action reach the file in one replacement.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/settings/settings_store.h"
#include "show/folder_show.h"

namespace tl {

inline constexpr std::string_view kSettingsKeyPath = "Software\\Brindlewick\\Tessaloom\\Screensaver\\";

inline constexpr std::string_view kSoundVolumeName = "\"SoundVolume\"";
inline constexpr std::string_view kSoundBalanceName = "\"SoundBalance\"";
inline constexpr std::string_view kMuteSoundName = "\"MuteSound\"";
inline constexpr std::string_view kPicPosName = "\"PicPos\"";
// What plays: the built-in show or a folder's photos, and the folder show's settings.
inline constexpr std::string_view kShowFolderName = "\"ShowFolder\"";
inline constexpr std::string_view kPictureFolderName = "\"PictureFolder\"";
inline constexpr std::string_view kSecondsPerPictureName = "\"SecondsPerPicture\"";
inline constexpr std::string_view kFadeSecondsName = "\"FadeSeconds\"";
inline constexpr std::string_view kCameraMotionName = "\"CameraMotion\"";
inline constexpr std::string_view kPictureOrderName = "\"PictureOrder\"";
inline constexpr std::string_view kIncludeSubfoldersName = "\"IncludeSubfolders\"";

// Picture positions (how the picture is fitted to the screen).
inline constexpr std::uint32_t kPictureStretch = 0;
inline constexpr std::uint32_t kPictureFit = 1;
inline constexpr std::uint32_t kPictureFill = 2;

inline constexpr std::uint32_t kDefaultSoundVolume = 100;
inline constexpr std::uint32_t kDefaultSoundBalance = 50;
inline constexpr std::uint32_t kDefaultMuteSound = 0;
inline constexpr std::uint32_t kDefaultPicPos = kPictureFill;
inline constexpr std::uint32_t kMaxSoundLevel = 100;  // volume and balance run from 0 to 100

// The settings key, or nullopt when it does not exist yet.
std::optional<SettingsKey> OpenSettingsKey(SettingsStore& store);
// The settings key, created when missing.
SettingsKey CreateSettingsKey(SettingsStore& store);

// Reads a DWORD value of the settings key into `variable`. A missing key or
// value, or a value of another type, leaves `variable` as it is, so the
// caller's preset default stands.
void ReadSettingsValue(SettingsStore& store, std::string_view name, std::uint32_t& variable);
// Sets a DWORD value of the settings key.
void WriteSettingsValue(SettingsStore& store, std::string_view name, std::uint32_t value);

// What the saver plays: the project it carries (the default) or the photos of
// a folder.
struct ShowChoice {
  bool folderShow = false;
  FolderShowSettings folder;  // its folder: the user's pictures folder unless one was chosen
};

struct SoundSettings {
  std::uint32_t volume = kDefaultSoundVolume;    // 0 to 100
  std::uint32_t balance = kDefaultSoundBalance;  // 0 to 100; no effect on playback
  std::uint32_t mute = kDefaultMuteSound;        // non-zero mutes all sound
};

// The application's settings table: one per process, over the process's store.
class ApplicationSettings {
 public:
  explicit ApplicationSettings(SettingsStore& store) : store_(store) {}

  SettingsStore& Store() { return store_; }

  // Read from the store once per process, on first use; kPictureFill when the
  // value is missing or not one of the three positions.
  std::uint32_t PicturePosition();
  // Keeps `position` as the picture position and writes it.
  void SetPicturePosition(std::uint32_t position);
  // Whether the user has chosen a picture position (it is stored); a folder
  // show shows photos whole (Fit) until then.
  bool PicturePositionChosen();
  // The position a show plays in: the chosen one, else the default of the
  // built-in show (Fill) or of a folder show (Fit).
  std::uint32_t PicturePositionFor(bool folderShow);

  // Read from the store on each call; a value out of range keeps its default.
  // `defaultFolder` is asked only when no folder is stored.
  ShowChoice ReadShowChoice(const std::function<std::filesystem::path()>& defaultFolder);
  void WriteShowChoice(const ShowChoice& choice);

  // Reads the three sound values into the kept ones (a missing value keeps the
  // value read last; volume and balance are limited to 100) and returns them.
  const SoundSettings& ReadSoundSettings();
  const SoundSettings& LastSoundSettings() const { return sound_; }

 private:
  SettingsStore& store_;
  std::uint32_t picturePosition_ = kDefaultPicPos;
  bool picturePositionRead_ = false;
  SoundSettings sound_;
};

}  // namespace tl
