#pragma once
// DS_2D_Light: the scene of a slide. It draws the slide's background picture
// fitted to the screen under a drifting camera, serves the slide's run-time
// objects as their renderer (DS_ABRender), and owns the work around them in a
// frame: camera time, the background, the offscreen targets that let an
// object read the picture drawn below it, and the letterbox bars.
//
// A scene is prepared for one screen and is always handed that screen's
// context (its device, view, picture record and resource store). How a slide
// and the slide show use it:
//   scene.CreateDeviceResources(screen); scene.Resize(screen, 1, 1);  // preparing the slide
//   scene.SetPicturePosition(screen, userPosition);                    // once, after loading
//   scene.Resize(screen, backWidth, backHeight); scene.ArmCamera();
//   scene.RestoreDeviceResources(screen);                              // the slide becomes current
//   every frame: scene.Advance(screen, t); ...objects advance...
//                scene.RenderSlide(screen, visualObjects); scene.FinishFrame(screen);
//                scene.DrawFadeQuad(screen, fade);
//   before a device reset: scene.ReleaseDeviceResources(screen);
//
// The special scene kinds derive from it and override some of the virtual
// operations below.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "archive/iof_stream.h"
#include "document/file_link.h"
#include "document/picture_preparer.h"
#include "drawing/ds_abrender.h"
#include "drawing/picture_quad.h"
#include "drawing/screen_context.h"
#include "drawing/screen_view.h"
#include "drawing/simple_mesh.h"
#include "drawing/target_pair.h"
#include "drawing/vertex_formats.h"
#include "params/control_holder.h"
#include "platform/gpu/picture_upload.h"
#include "scenes/dsm_camera.h"

namespace tl {

class DS_ABObj;

class DS_2D_Light : public DS_ABRender {
 public:
  static constexpr std::uint32_t kVersion = 3;
  static constexpr char16_t kClassName[] = u"DS_2D_Light";

  DS_2D_Light();
  ~DS_2D_Light() override;
  DS_2D_Light(const DS_2D_Light&) = delete;
  DS_2D_Light& operator=(const DS_2D_Light&) = delete;

  // Reads the scene's section after its item header: the picture link
  // (version 2 on) and the camera (version 3 on).
  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);

  void Write(DS_IOF_Virtual& stream) const override;

  // ---- The render service of the layers ----
  void PushTarget(ScreenContext& screen, TargetPair& target, std::int32_t position) override;
  // Does nothing without a matching PushTarget.
  void PopTarget(ScreenContext& screen) override;
  void DrawIndexedWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PT>& geometry, gpu::Effect& effect) override;
  void DrawQuadWithEffect(ScreenContext& screen, DS_SimpleMesh<DX_V::PT>& geometry, gpu::Effect& effect) override;
  void DrawSpritesWithEffect(ScreenContext& screen, DS_IndexedMesh<DX_V::PCT>& geometry, gpu::Effect& effect) override;
  void DrawSpriteArray(ScreenContext& screen, const SpriteBatch& sprites) override;
  void Draw3DObject(ScreenContext& screen, ObjectDrawItem& item) override;
  void DrawMeshArray(ScreenContext& screen, MeshArray& meshes) override;
  const std::shared_ptr<gpu::Texture>& SceneSoFar() const override;
  PictureQuad& BackgroundQuad() override;
  std::uint32_t PictureWidth() const override;
  std::uint32_t PictureHeight() const override;

  // ---- The slide, the slide show and the scene player ----
  // The picture quad and the picture (through the screen's resource store),
  // and the letterbox bars. The scene keeps to this screen from now on.
  virtual void CreateDeviceResources(ScreenContext& screen);
  // The standing render states, the resource store's device objects, and the
  // offscreen targets at the back buffer's size.
  virtual void RestoreDeviceResources(ScreenContext& screen);
  virtual void ReleaseDeviceResources(ScreenContext& screen);
  // The letterbox bars (in the Fit position).
  virtual void FinishFrame(ScreenContext& screen);
  // The picture quad; with clearOnly the target is cleared to 0x00FFFFFF instead.
  virtual void RenderBackground(ScreenContext& screen, bool clearOnly);
  // The camera at show time `time` (seconds).
  virtual void Advance(ScreenContext& screen, float time);
  // Lays the scene out for an output of width × height; publishes the
  // screen's PictureMetrics.
  virtual void Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height);
  virtual void SetPicturePosition(ScreenContext& screen, std::int32_t position);
  // Pre-transformed coloured geometry, alpha-blended (the cross-fade quad).
  virtual void DrawFadeQuad(ScreenContext& screen, DS_SimpleMesh<DX_V::TLC>& geometry);
  // Drawing goes into the offscreen targets, laid out in the offscreen position.
  virtual void BeginOffscreen(ScreenContext& screen);
  // Back to the back buffer and the picture position; the pair's current
  // texture holds what was drawn offscreen. With `clear`, target and depth
  // are cleared to opaque black.
  virtual TargetPair& EndOffscreen(ScreenContext& screen, bool clear);
  // True for scenes that finish the frame from the offscreen picture.
  virtual bool NeedsSceneTexture() const;
  // The picture link changed: once the scene is prepared, reload the picture
  // on its screen and lay out again (before that, preparing loads it).
  virtual void OnPictureChanged();

  // ---- A photo prepared apart (the screen has a PicturePreparer) ----
  // When the scene's picture is one embedded still picture, preparing the
  // slide reads only its size; its pixels are decoded off the frame loop, at
  // the size the largest screen can show at the camera's largest zoom, and
  // uploaded while the slide is current or next. Layout, layers and the camera
  // keep working in the picture's own pixels whatever size the texture has.
  //
  // Starts decoding the picture; nothing when it is loaded, asked for or not prepared apart.
  void RequestPicture(ScreenContext& screen);
  // Sends the decoded picture to the screen's device once it is ready, at most
  // `byteBudget` bytes a call (at least a row), so that a photo's upload is
  // spread over the frames before its slide shows; the scene has its picture
  // once the last row is sent. `spare`: a texture another slide let go, taken
  // and written over when it has the picture's shape.
  void UploadPicturePart(ScreenContext& screen, std::size_t byteBudget, std::shared_ptr<gpu::Texture>& spare);
  // Sends whatever of the decoded picture is not on the device yet, at once,
  // if it is ready; with `wait`, waits for it (a slide becoming current with
  // its picture not yet decoded or sent). A picture that fails shows black,
  // with one line on standard error.
  void TakePicture(ScreenContext& screen, bool wait);
  // Lets the texture and any decode or upload in progress go; the layout
  // stays. Returns the picture's texture (prepared apart only), which another
  // picture of the same shape may be written into.
  std::shared_ptr<gpu::Texture> DropPicture();
  // Whether the picture is prepared apart, and whether its texture or a decode
  // of it is held.
  bool PreparesPictureApart() const { return preparedApart; }
  bool HoldsPicture() const { return pictureQuad.picture.texture != nullptr || preparing != nullptr; }
  // Whether its pixels are on their way to the device, not all sent yet.
  bool UploadsPicture() const { return upload.has_value(); }

  // Arms the camera (restarting its drift); returns whether it was armed.
  bool ArmCamera();
  bool IsCameraArmed() const { return camera.IsArmed(); }

  // Draws the background and the visual objects, the last in the list first:
  // the slide's part of a frame, before FinishFrame and DrawFadeQuad.
  void RenderSlide(ScreenContext& screen, std::span<const std::shared_ptr<DS_ABObj>> visualObjects);

  DS_ImageFileLink& PictureLink() { return pictureLink; }
  const DS_ImageFileLink& PictureLink() const { return pictureLink; }
  DSM_Camera& Camera() { return camera; }
  const DSM_Camera& Camera() const { return camera; }
  TargetPair& Targets() { return targets; }
  std::int32_t PicturePosition() const { return picturePosition; }
  std::uint32_t TargetWidth() const { return targetWidth; }
  std::uint32_t TargetHeight() const { return targetHeight; }

 protected:
  PictureSize LoadedPictureSize() const { return {pictureQuad.picture.width, pictureQuad.picture.height}; }
  // Loads the picture into the picture quad (texture, size, corners).
  void LoadPicture(ScreenContext& screen);
  // Lays the picture quad out for a picture to be prepared apart (its size
  // read from its header, no texture yet); false when the picture is not one.
  bool PlanPictureApart(ScreenContext& screen);
  // Starts sending the decoded picture (ready by now), into `spare` when it fits.
  void StartUpload(ScreenContext& screen, std::shared_ptr<gpu::Texture>& spare);
  // The sent picture becomes the scene's; a picture that failed shows black.
  void ShowUploadedPicture(ScreenContext& screen);
  // The objects from the last to the first; `count` is the number of
  // background readers (plus one when the scene needs the texture itself).
  void LayerPass(ScreenContext& screen, std::span<const std::shared_ptr<DS_ABObj>> visualObjects, int count);

  DS_ImageFileLink pictureLink;
  DSM_Camera camera;
  PictureQuad pictureQuad;
  std::shared_ptr<gpu::Texture> sceneSoFar;
  std::int32_t picturePosition = kPositionFit;
  TargetPair targets;
  ControlHolder<DS_2D_Light> pictureSubscription;
  std::uint32_t targetWidth = 0;
  std::uint32_t targetHeight = 0;
  // What PushTarget saves for its PopTarget: the size and the ScreenView
  // position before it. Each push keeps its own position, so nested pushes
  // return to the layout of the outermost one.
  struct SavedLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t position = kPositionFit;
  };
  std::vector<SavedLayout> sizeStack;
  // The screen the scene was prepared for; null before. Only the picture
  // link's change, which comes without a screen, needs it.
  ScreenContext* preparedFor = nullptr;
  // The picture comes through the screen's PicturePreparer.
  bool preparedApart = false;
  // Its decode, held from the request until the picture is let go.
  std::shared_ptr<const PreparedPicture> preparing;
  // Its pixels on their way to the device (after `preparing`, whose pixels it reads).
  std::optional<gpu::PictureUpload> upload;
};

}  // namespace tl
