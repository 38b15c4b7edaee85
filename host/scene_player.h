#pragma once
// ScenePlayer: plays the project on one screen unit. On its first frame it
// shows the loading image, on its second it loads its own copy of the project
// (which blocks the loop), and from then on it advances and draws the show
// with the host's clock. The saver owns one per possible screen unit; the
// headless renderer drives one the same way.
//
//   ScenePlayer player(setup);
//   every frame: player.Select(device); HResult result = player.Step(time);
//   the caller presents afterwards.
//
// The player owns its screen's context (device, view, picture record and its
// project copy's resource store) and hands it to the show on every call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "document/doc_res_device.h"
#include "document/picture_preparer.h"
#include "drawing/screen_context.h"
#include "host/result_codes.h"
#include "show/folder_show.h"
#include "show/load_project.h"

namespace tl {

namespace gpu {
class Device;
class Texture;
}  // namespace gpu

// What every player of a process shares.
struct PlayerSetup {
  // The project archive (the executable's "DDS" 107, or a file's bytes); it
  // must stay valid while players load.
  std::function<Expected<std::span<const std::uint8_t>>()> project;
  // Set when it keeps those bytes alive as long as it lives: the players'
  // stores then share the photos with the archive instead of each copying them.
  std::shared_ptr<const void> projectOwner;
  // Set: the photos of this folder play instead of the project.
  std::optional<FolderShowSettings> folder;
  // The order of a shuffled folder show (the same for every screen of a run).
  std::uint32_t shuffleSeed = 0;
  // The loading image's file bytes (the executable's "DDS" 5); empty: a black frame.
  std::span<const std::uint8_t> loadingImage;
  // Where the store finds resource modules.
  std::function<ModuleSource()> modules = [] { return ModuleSource::Default(); };
  // The picture position (0 stretch, 1 fit, 2 fill), asked once per player load.
  std::function<std::int32_t()> picturePosition = [] { return 2; };
  // Called once when a player has loaded its show (the music starts there).
  std::function<void(DS_SlideShow_Light&)> onLoaded;
  // Whether the process plays the show's sound, asked at each load; one
  // that does not writes no music file.
  std::function<bool()> playsSound = [] { return true; };
  // Decodes the slides' photos for every player, off the frame loop; null:
  // each picture is decoded when its slide is prepared.
  PicturePreparer* pictures = nullptr;
  // One line per problem (standard error unless set).
  std::function<void(const std::string&)> diagnostic;
};

class ScenePlayer {
 public:
  explicit ScenePlayer(const PlayerSetup& setup);
  ScenePlayer(const ScenePlayer&) = delete;
  ScenePlayer& operator=(const ScenePlayer&) = delete;
  ~ScenePlayer();

  // The screen is served with `device` from now on (the host selects it
  // before every step: a reset may have brought another device, or none).
  void Select(gpu::Device* device);

  // One of three actions on the selected device: draw the loading image,
  // load, or advance to `time` (seconds since the loop started) and render.
  // Fails only when loading fails; without a selected device it does nothing.
  HResult Step(float time);

  // Around a device reset: the show's default-pool resources.
  void ReleaseDeviceResources();
  void RestoreDeviceResources();

  // Plays the show's slides last to first; takes effect at the load.
  void SetReverseOrder(bool reverse) { reverseOrder_ = reverse; }

  bool Loaded() const { return loaded_; }
  bool SplashShown() const { return splashShown_; }
  DS_SlideShow_Light* Show() const { return project_.show.get(); }
  DS_DocResManager* ResourceManager() const { return project_.resources.get(); }
  ScreenContext& Screen() { return screen_; }
  // The position in the show's audio-file list of the next file to play.
  std::size_t musicCursor = 0;

 private:
  void DrawLoadingImage(gpu::Device& device);
  HResult Load(gpu::Device& device);
  // The project, or the show of the folder's photos.
  HResult LoadProjectShow();
  HResult BuildFolderShow(const FolderShowSettings& folder);
  void AdvanceAndRender(gpu::Device& device, float time);
  void Report(const std::string& message) const;

  const PlayerSetup* setup_;
  std::unique_ptr<DocResDevice> resourceDevice_;
  LoadedProject project_;
  // After the project: its store must outlive nothing that points into it.
  ScreenContext screen_;
  std::shared_ptr<gpu::Texture> splashTexture_;
  bool loaded_ = false;
  bool splashShown_ = false;
  bool reverseOrder_ = false;
};

}  // namespace tl
