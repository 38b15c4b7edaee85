#pragma once
// DS_2D_Light: the scene of a slide. It draws the slide's background picture
// fitted to the screen under a drifting camera, serves the slide's run-time
// objects as their renderer (DS_ABRender), and owns the work around them in a
// frame: camera time, the background, the offscreen targets that let an
// object read the picture drawn below it, and the letterbox bars.
//
// How a slide and the slide show use it:
//   scene.SetPicturePosition(userPosition);          // once, after loading
//   scene.CreateDeviceResources(); scene.Resize(1, 1);  // preparing the slide
//   scene.Resize(backWidth, backHeight); scene.ArmCamera();
//   scene.RestoreDeviceResources();                   // the slide becomes current
//   every frame: scene.Advance(t); ...objects advance...
//                scene.RenderSlide(visualObjects); scene.FinishFrame(); scene.DrawFadeQuad(fade);
//   before a device reset: scene.ReleaseDeviceResources();
//
// The special scene kinds derive from it and override some of the virtual
// operations below, which keep their slot order.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "archive/iof_stream.h"
#include "document/file_link.h"
#include "drawing/ds_abrender.h"
#include "drawing/picture_quad.h"
#include "drawing/screen_view.h"
#include "drawing/simple_mesh.h"
#include "drawing/target_pair.h"
#include "drawing/vertex_formats.h"
#include "params/control_holder.h"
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
  void PushTarget(TargetPair& target, std::int32_t position) override;
  // Does nothing without a matching PushTarget.
  void PopTarget() override;
  void DrawIndexedWithEffect(DS_IndexedMesh<DX_V::PT>& geometry, gpu::Effect& effect) override;
  void DrawQuadWithEffect(DS_SimpleMesh<DX_V::PT>& geometry, gpu::Effect& effect) override;
  void DrawSpritesWithEffect(DS_IndexedMesh<DX_V::PCT>& geometry, gpu::Effect& effect) override;
  void DrawSpriteArray(DS_SpriteArrayObj& sprites) override;
  const std::shared_ptr<gpu::Texture>& SceneSoFar() const override;
  PictureQuad& BackgroundQuad() override;
  std::uint32_t PictureWidth() const override;
  std::uint32_t PictureHeight() const override;

  // ---- The slide, the slide show and the scene player ----
  // The picture quad and the picture (through currentResourceManager), and
  // the letterbox bars.
  virtual void CreateDeviceResources();
  // The standing render states, the resource store's device objects, and the
  // offscreen targets at the back buffer's size.
  virtual void RestoreDeviceResources();
  virtual void ReleaseDeviceResources();
  // The letterbox bars (in the Fit position).
  virtual void FinishFrame();
  // The picture quad; with clearOnly the target is cleared to 0x00FFFFFF instead.
  virtual void RenderBackground(bool clearOnly);
  // The camera at show time `time` (seconds).
  virtual void Advance(float time);
  // Lays the scene out for an output of width × height; publishes PictureMetrics.
  virtual void Resize(std::uint32_t width, std::uint32_t height);
  virtual void SetPicturePosition(std::int32_t position);
  // Unused by playback; they answer 0, 0, false and true.
  virtual std::int32_t Query24() const;
  virtual std::int32_t Query25() const;
  virtual bool Query26() const;
  virtual bool Query27() const;
  virtual bool IsCameraArmed() const;
  // Pre-transformed coloured geometry, alpha-blended (the cross-fade quad).
  virtual void DrawFadeQuad(DS_SimpleMesh<DX_V::TLC>& geometry);
  // A pre-transformed textured quad, alpha-blended.
  virtual void DrawOverlay(DS_SimpleMesh<DX_V::TLCT>& geometry, const std::shared_ptr<gpu::Texture>& texture);
  // Drawing goes into the offscreen targets, laid out in the offscreen position.
  virtual void BeginOffscreen();
  // Back to the back buffer and the picture position; the pair's current
  // texture holds what was drawn offscreen. With `clear`, target and depth
  // are cleared to opaque black.
  virtual TargetPair& EndOffscreen(bool clear);
  // True for scenes that finish the frame from the offscreen picture.
  virtual bool NeedsSceneTexture() const;
  // The picture link changed: reload the picture and lay out again.
  virtual void OnPictureChanged();

  // Arms the camera (restarting its drift); returns whether it was armed.
  bool ArmCamera();

  // Draws the background and the visual objects, the last in the list first:
  // the slide's part of a frame, before FinishFrame and DrawFadeQuad.
  void RenderSlide(std::span<const std::shared_ptr<DS_ABObj>> visualObjects);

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
  void LoadPicture();
  // The objects from the last to the first; `count` is the number of
  // background readers (plus one when the scene needs the texture itself).
  void LayerPass(std::span<const std::shared_ptr<DS_ABObj>> visualObjects, int count);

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
};

}  // namespace tl
