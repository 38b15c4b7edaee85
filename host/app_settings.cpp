/*
 * Reads and writes the program's per-user settings under one key of the settings store. Single
 * numbers go through ReadSettingsValue and WriteSettingsValue, and the folder-show and sound
 * settings are read as groups. A missing key, a missing value or a number above a field's highest
 * allowed value leaves that field at its default. The picture position is read once and cached.
 * SetPicturePosition updates both the cache and the store.
 */
#include "host/app_settings.h"

#include <algorithm>

namespace tl {

std::optional<SettingsKey> OpenSettingsKey(SettingsStore& store) {
  return store.OpenKey(SettingsRoot::CurrentUser, kSettingsKeyPath);
}

SettingsKey CreateSettingsKey(SettingsStore& store) {
  // The path is a valid constant, so creating it cannot fail.
  return *store.CreateKey(SettingsRoot::CurrentUser, kSettingsKeyPath);
}

void ReadSettingsValue(SettingsStore& store, std::string_view name, std::uint32_t& variable) {
  const std::optional<SettingsKey> key = OpenSettingsKey(store);
  if (!key) return;
  // Only a value that is present replaces the variable, so the caller's default stands otherwise.
  if (const std::optional<std::uint32_t> value = key->QueryDword(name)) variable = *value;
}

void WriteSettingsValue(SettingsStore& store, std::string_view name, std::uint32_t value) {
  // The key is created on every write, so the first write also works when the key does not exist
  // yet.
  CreateSettingsKey(store).SetDword(name, value);
}

std::uint32_t ApplicationSettings::PicturePosition() {
  if (!picturePositionRead_) {
    picturePositionRead_ = true;
    std::uint32_t stored = kDefaultPicPos;
    ReadSettingsValue(store_, kPicPosName, stored);
    // Other numbers are no position the picture can be shown in.
    picturePosition_ = stored <= kPictureFill ? stored : kDefaultPicPos;
  }
  return picturePosition_;
}

void ApplicationSettings::SetPicturePosition(std::uint32_t position) {
  PicturePosition();  // the first-use read happens before the new value is kept
  picturePosition_ = position;
  WriteSettingsValue(store_, kPicPosName, position);
}

bool ApplicationSettings::PicturePositionChosen() {
  const std::optional<SettingsKey> key = OpenSettingsKey(store_);
  // This reads the store, not the cache, so a default position is not taken for a user's choice.
  const std::optional<std::uint32_t> stored = key ? key->QueryDword(kPicPosName) : std::nullopt;
  return stored && *stored <= kPictureFill;
}

std::uint32_t ApplicationSettings::PicturePositionFor(bool folderShow) {
  // A folder show with no stored choice is always fitted, whatever the default position is.
  if (folderShow && !PicturePositionChosen()) return kPictureFit;
  return PicturePosition();
}

ShowChoice ApplicationSettings::ReadShowChoice(const std::function<std::filesystem::path()>& defaultFolder) {
  ShowChoice choice;
  FolderShowSettings& folder = choice.folder;
  const std::optional<SettingsKey> key = OpenSettingsKey(store_);
  const auto dword = [&](std::string_view name, std::uint32_t highest) -> std::optional<std::uint32_t> {
    const std::optional<std::uint32_t> value = key ? key->QueryDword(name) : std::nullopt;
    // Missing or too-large values become nullopt, so value_or keeps the field's default; a stored
    // show-folder value of 2 reads as 0 and so does not start a folder show.
    return value && *value <= highest ? value : std::nullopt;
  };
  choice.folderShow = dword(kShowFolderName, 1).value_or(0) == 1;
  const std::optional<std::string> stored = key ? key->QueryString(kPictureFolderName) : std::nullopt;
  // defaultFolder is called only when no non-empty folder is stored.
  folder.folder = stored && !stored->empty() ? std::filesystem::path(*stored) : defaultFolder();
  folder.secondsPerPicture = dword(kSecondsPerPictureName, kMaxPictureSeconds).value_or(folder.secondsPerPicture);
  // A stored 0 seconds per picture is shown as 1 second.
  if (folder.secondsPerPicture == 0) folder.secondsPerPicture = 1;
  folder.fadeSeconds = dword(kFadeSecondsName, kMaxPictureSeconds).value_or(folder.fadeSeconds);
  folder.cameraMotion = dword(kCameraMotionName, 1).value_or(folder.cameraMotion ? 1 : 0) == 1;
  // Only 0 and 1 pass the check; anything else becomes order 0.
  folder.order = static_cast<PictureOrder>(dword(kPictureOrderName, 1).value_or(0));
  folder.includeSubfolders = dword(kIncludeSubfoldersName, 1).value_or(0) == 1;
  return choice;
}

void ApplicationSettings::WriteShowChoice(const ShowChoice& choice) {
  SettingsKey key = CreateSettingsKey(store_);
  const FolderShowSettings& folder = choice.folder;
  key.SetDword(kShowFolderName, choice.folderShow ? 1 : 0);
  // A name the store cannot keep as text (not UTF-8) is not stored; the folder stays as it was.
  key.SetValue(kPictureFolderName, SettingValue(folder.folder.string()));
  key.SetDword(kSecondsPerPictureName, folder.secondsPerPicture);
  key.SetDword(kFadeSecondsName, folder.fadeSeconds);
  key.SetDword(kCameraMotionName, folder.cameraMotion ? 1 : 0);
  key.SetDword(kPictureOrderName, static_cast<std::uint32_t>(folder.order));
  key.SetDword(kIncludeSubfoldersName, folder.includeSubfolders ? 1 : 0);
}

const SoundSettings& ApplicationSettings::ReadSoundSettings() {
  ReadSettingsValue(store_, kSoundVolumeName, sound_.volume);
  ReadSettingsValue(store_, kSoundBalanceName, sound_.balance);
  ReadSettingsValue(store_, kMuteSoundName, sound_.mute);
  // Missing values keep sound_'s earlier contents. Volume and balance are clamped to
  // kMaxSoundLevel; mute is kept as read.
  sound_.volume = std::min(sound_.volume, kMaxSoundLevel);
  sound_.balance = std::min(sound_.balance, kMaxSoundLevel);
  return sound_;
}

}  // namespace tl
