#include "host/vevaz_screensaver.h"

#include <array>
#include <cstring>
#include <iostream>
#include <random>

#include "host/dialogs.h"
#include "host/linux/desktop.h"
#include "host/pictures_folder.h"
#include "host/screen_settings.h"
#include "platform/resources/resource_type.h"
#include "show/audio_file.h"
#include "show/slide_show.h"
#include "sound/sound_device.h"
#include "sound/sound_levels.h"

namespace tl {
namespace {

constexpr std::size_t kTitleCapacity = 200;
constexpr std::uint32_t kLoadingImageId = 5;

}  // namespace

CVevazScreensaver::CVevazScreensaver(const res::ResourceModule* instance, const std::filesystem::path& settingsFile)
    : store_(settingsFile), settings_(store_), music_(&Desktop::PostMediaNotice, [this] {
        const SoundSettings& sound = settings_.ReadSoundSettings();
        return MusicVolumeLevel(sound.volume, sound.mute != 0);
      }) {
  instance_ = instance;
  settingsKey_ = std::string(kSettingsKeyPath);
  settingsStore_ = &store_;
  if (std::optional<std::string> title = LoadString(kTitleStringId)) {
    windowTitle_ = FirstCharacters(*title, kTitleCapacity - 1);
  }
  useDepthBuffer_ = true;

  playerSetup_.project = [this]() -> Expected<std::span<const std::uint8_t>> {
    if (instance_ == nullptr) return Error{"the program's resources cannot be read"};
    return FindProject(*instance_);
  };
  if (instance_ != nullptr) {
    // The program's resources stay mapped for the whole run, after every player.
    playerSetup_.projectOwner = std::shared_ptr<const void>(instance_, [](const void*) {});
    if (auto loading = instance_->Find(res::DdsType(), kLoadingImageId)) playerSetup_.loadingImage = *loading;
  }
  const ShowChoice choice = settings_.ReadShowChoice(DefaultPicturesFolder);
  if (choice.folderShow) playerSetup_.folder = choice.folder;
  playerSetup_.shuffleSeed = std::random_device{}();
  playerSetup_.picturePosition = [this] {
    return static_cast<std::int32_t>(settings_.PicturePositionFor(playerSetup_.folder.has_value()));
  };
  playerSetup_.onLoaded = [this](DS_SlideShow_Light& show) { StartSound(show); };
  playerSetup_.playsSound = [this] { return playsSound_; };
  playerSetup_.pictures = &pictures_;
  for (auto& player : players_) player = std::make_unique<ScenePlayer>(playerSetup_);
}

void CVevazScreensaver::SetShowOptions(const std::optional<std::filesystem::path>& pictures,
                                       std::optional<std::uint32_t> seconds) {
  if (pictures) {
    FolderShowSettings folder = playerSetup_.folder.value_or(settings_.ReadShowChoice(DefaultPicturesFolder).folder);
    folder.folder = *pictures;
    playerSetup_.folder = folder;
  }
  if (seconds && playerSetup_.folder) playerSetup_.folder->secondsPerPicture = *seconds;
}

void CVevazScreensaver::ShowConfigDialog() {
  DisplayDialogSetup display{oneScreenOnly_, [this](std::uint32_t id) { return LoadString(id); }};
  ConfigDialogLogic logic(settings_, ScreenTables{monitors_, adapters_, reverseOrder_}, windowTitle_,
                          std::move(display));
  const Expected<DialogOutcome> run = RunConfigDialog(logic, parentWindow_);
  if (!run) std::cerr << windowTitle_ << ": the settings cannot be shown: " << run.error() << '\n';
}

void CVevazScreensaver::ShowNoticeDialog(std::uint64_t) {
  // The executable carries no notice dialog: nothing to show.
}

void CVevazScreensaver::LoadSettings() {
  if (const std::optional<SettingsKey> key = OpenSettingsKey(store_)) {
    LoadScreenSettings(*key, ScreenTables{monitors_, adapters_, reverseOrder_});
  }
}

void CVevazScreensaver::SelectScreenUnitHook(std::size_t index) {
  currentPlayer_ = index;
  if (index >= kPlayerCount) return;
  // "Show images in reverse order": the second screen plays the slides last to
  // first (under xscreensaver, the process of the second monitor that shows the project).
  const bool second = embeddedMonitor_ >= 0 ? embeddedScreen_ == 1 : index == 1;
  if (second) players_[index]->SetReverseOrder(reverseOrder_ != 0);
  players_[index]->Select(currentDevice_);
}

HResult CVevazScreensaver::AcceptDevice(const DeviceCaps& caps, std::uint32_t, DisplayFormat format) {
  // The scenes' water and glass need bump mapping from signed two-channel textures.
  if (!caps.bumpEnvMap || !graphics_ ||
      !graphics_->CheckTextureFormat(caps.adapterOrdinal, caps.deviceType, format, gpu::Format::V8U8)) {
    return kGenericFailure;
  }
  return kSuccess;
}

HResult CVevazScreensaver::RestoreDeviceResources() {
  // Once per process; without an output everything stays silent. A process
  // that leaves the sound to another monitor's never opens it, so its sound
  // layers load no sound either.
  if (playsSound_) SoundDevice::Open();
  if (currentPlayer_ >= kPlayerCount) return kSuccess;
  ScenePlayer& player = *players_[currentPlayer_];
  // After a reset the player's show rebuilds what the reset took (the scene's
  // render targets) and the music goes on with the file under its cursor;
  // before the first load there is nothing to rebuild.
  player.RestoreDeviceResources();
  if (musicStopped_ && playsSound_ && player.Show() != nullptr) {
    musicStopped_ = false;
    music_.MediaEvent(MusicPlayer::kComplete);
  }
  return kSuccess;
}

HResult CVevazScreensaver::RenderFrame() {
  if (currentDevice_ == nullptr || currentPlayer_ >= kPlayerCount) return kSuccess;
  const HResult result = players_[currentPlayer_]->Step(time_);
  if (Failed(result)) SetError(result);
  return result;
}

HResult CVevazScreensaver::ReleaseDeviceResources() {
  SoundDevice::SetOutputVolume(kFullLevel);
  if (!musicStopped_) {
    music_.Stop();
    musicStopped_ = true;
  }
  if (currentPlayer_ < kPlayerCount) players_[currentPlayer_]->ReleaseDeviceResources();
  return kSuccess;
}

void CVevazScreensaver::MediaEvent(std::int32_t eventCode) { music_.MediaEvent(eventCode); }

std::int32_t CVevazScreensaver::FetchMediaEvent() { return music_.FetchEvent(); }

void CVevazScreensaver::StartSound(DS_SlideShow_Light& show) {
  // Under xscreensaver the saver of one monitor plays the sound for all.
  if (playsSound_) {
    std::vector<std::filesystem::path> files;
    for (const auto& file : show.audioFiles) files.push_back(file->PlayablePath());
    musicStopped_ = false;
    music_.Start(std::move(files));
  }
  const SoundSettings& sound = settings_.ReadSoundSettings();
  SoundDevice::SetOutputVolume(OutputVolumeLevel(sound.volume, sound.mute != 0));
}

}  // namespace tl
