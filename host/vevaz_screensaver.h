#pragma once
// CVevazScreensaver: the application on the host. It keeps the settings (the
// configuration dialog, the screen settings), asks each device for what the
// scenes need, and draws every screen unit's frame.
//
// Each screen unit i is served by scene player i, which shows the loading
// image, loads its own copy of the project attached to the executable and
// then plays it.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/app_settings.h"
#include "host/d3d_screensaver.h"
#include "host/scene_player.h"
#include "platform/settings/settings_store.h"
#include "sound/music_player.h"

namespace tl {

class CVevazScreensaver : public CD3DScreensaver {
 public:
  // `instance`: the executable's resources (the window title is its string
  // 1000); `settingsFile`: where the settings live.
  CVevazScreensaver(const res::ResourceModule* instance, const std::filesystem::path& settingsFile);

  // This run's own choice of what to play (xscreensaver's settings, given as
  // --pictures and --seconds): a folder's photos, and their seconds each. It
  // wins over the stored settings; seconds alone change only a folder show.
  void SetShowOptions(const std::optional<std::filesystem::path>& pictures, std::optional<std::uint32_t> seconds);

  void ShowConfigDialog() override;
  void ShowNoticeDialog(std::uint64_t parent) override;
  void LoadSettings() override;
  void SelectScreenUnitHook(std::size_t index) override;
  HResult AcceptDevice(const DeviceCaps& caps, std::uint32_t behaviour, DisplayFormat format) override;
  HResult RestoreDeviceResources() override;
  HResult RenderFrame() override;
  HResult ReleaseDeviceResources() override;
  void MediaEvent(std::int32_t eventCode) override;
  std::int32_t FetchMediaEvent() override;

 protected:
  std::size_t currentPlayer_ = 0;  // the screen unit being served
  static constexpr std::size_t kPlayerCount = 10;

  ScenePlayer& Player(std::size_t index) { return *players_[index]; }
  const MusicPlayer& Music() const { return music_; }

 private:
  SettingsStore store_;
  ApplicationSettings settings_;
  // Starts the music of a show that has loaded and sets the sound volume.
  void StartSound(DS_SlideShow_Light& show);

  // Decodes the slides' photos once for every screen; outlives the players.
  PicturePreparer pictures_;
  PlayerSetup playerSetup_;
  MusicPlayer music_;
  bool musicStopped_ = false;  // by a device reset, until the show is restored
  std::array<std::unique_ptr<ScenePlayer>, kPlayerCount> players_;
};

}  // namespace tl
