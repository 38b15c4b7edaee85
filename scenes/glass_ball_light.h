#pragma once
// DS_GlassBallLight: the slide's scene (picture and layers) seen inside a
// glass ball standing in front of a backdrop. The scene is drawn offscreen
// every frame as a 2D scene would draw it; the finishing pass paints the
// backdrop (a vertical two-colour gradient, or a picture of its own) over the
// output and draws the ball over it: a 512-unit square seen through a
// perspective camera, showing the offscreen scene projected onto it and bent
// by a hemispherical bump map, then the glint and rim overlays, the backdrop
// again over the corners outside the ball's circle, and a stand. The scene
// inside can stand still, scroll sideways without end, or bob.
//
// Stage 1 is switched off (not left selecting an unbound texture, which reads
// white) in every draw of the pass where it has no texture, so the backdrop,
// the scrolled scene, the overlays and the stand show their own colours.
//
// Stored form (after its header; version 1 in every project): the overlay 1,
// overlay 2, stand and backdrop picture links; spin speed ReadUInt (applied);
// ball position ReadPoint; ball size, lens depth ReadUInt; overlay 1 on,
// overlay 2 on, stand on, backdrop mode, motion mode ReadInt; gradient top
// and bottom colours ReadULong; then the DS_2D_Light section.

#include <array>
#include <cstdint>
#include <memory>

#include "archive/primitives.h"
#include "document/file_link.h"
#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "platform/gpu/resources.h"
#include "scenes/ds_2d_light.h"
#include "scenes/glass_ball_layout.h"
#include "scenes/glass_ball_motion.h"

namespace tl {

class DS_GlassBallLight final : public DS_2D_Light {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_GlassBallLight";
  static constexpr std::int64_t kGlintsId = 58;
  static constexpr std::int64_t kRimId = 59;
  static constexpr std::int64_t kStandId = 60;
  static constexpr std::int64_t kBackdropId = 5;
  static constexpr std::int32_t kBackdropGradient = 0;
  static constexpr std::int32_t kBackdropPicture = 1;

  DS_GlassBallLight();
  ~DS_GlassBallLight() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void PushTarget(ScreenContext& screen, TargetPair& target, std::int32_t position) override;
  void PopTarget(ScreenContext& screen) override;
  void CreateDeviceResources(ScreenContext& screen) override;
  void RestoreDeviceResources(ScreenContext& screen) override;
  void ReleaseDeviceResources(ScreenContext& screen) override;
  void FinishFrame(ScreenContext& screen) override;
  void RenderBackground(ScreenContext& screen, bool clearOnly) override;
  void Advance(ScreenContext& screen, float time) override;
  void Resize(ScreenContext& screen, std::uint32_t width, std::uint32_t height) override;
  void SetPicturePosition(ScreenContext& screen, std::int32_t position) override;
  bool NeedsSceneTexture() const override;

  const BallLayout& Layout() const { return layout; }
  std::int32_t BackdropPosition() const { return backdropPosition; }
  PictureSize BackdropSize() const { return backdropSize; }
  float Bob() const { return bobValue; }
  const SpinClock& Spin() const { return spin; }
  // The two scroll quads' left edges in output pixels (motion modes 1 and 2).
  float ScrollLeft(int quad) const { return scrollQuads[quad == 0 ? std::size_t{0} : std::size_t{1}][0].x; }
  // The camera of the ball's draws, with or without refraction.
  BallCamera AimCamera(ScreenContext& screen, bool refraction) const;

  DS_ImageFileLink overlay1Picture;
  DS_ImageFileLink overlay2Picture;
  DS_ImageFileLink standPicture;
  DS_ImageFileLink backdropPicture;
  UINTSclaleTo<float> spinSpeed;  // factor 1 + 0.02 × value
  MediaParamT<Point> ballPosition;
  MediaParamT<std::uint32_t> ballSize;
  MediaParamT<std::uint32_t> lensDepth;
  MediaParamT<std::int32_t> overlay1On;
  MediaParamT<std::int32_t> overlay2On;
  MediaParamT<std::int32_t> standOn;
  MediaParamT<std::int32_t> backdropMode;
  MediaParamT<std::int32_t> motionMode;
  MediaColor gradientTop;
  MediaColor gradientBottom;
  // Not stored: non-zero draws the scene as a plain 2D scene, with no ball.
  MediaParamT<std::int32_t> ballHidden;

 private:
  using ScrollQuad = std::array<DX_V::TLCT, 4>;

  // The glass-ball layout for an output of width × height.
  void LayOut(ScreenContext& screen, std::uint32_t width, std::uint32_t height);
  // The backdrop position the user's `position` gives: itself for a backdrop
  // picture, Fill for the gradient.
  std::int32_t BackdropPositionFor(std::int32_t position) const;
  bool BarsShown() const;
  void LoadBackdrop(ScreenContext& screen);
  void MakeGeneratedTextures(gpu::Device& device);
  void Scroll(ScreenContext& screen);
  void DrawBackdrop(gpu::Device& device);
  void DrawBall(ScreenContext& screen, gpu::Device& device, const std::shared_ptr<gpu::Texture>& sceneTexture);
  void UseCamera(gpu::Device& device, const BallCamera& aimed) const;
  void DrawBallQuad(gpu::Device& device, const DS_SimpleMesh<DX_V::PTT>& quad) const;

  std::shared_ptr<gpu::Texture> bumpMap;
  std::shared_ptr<gpu::Texture> mask;
  std::shared_ptr<gpu::Texture> gradient;
  std::shared_ptr<gpu::Texture> backdropPictureTexture;
  PictureSize backdropSize;
  std::shared_ptr<gpu::Texture> overlay1Texture;
  std::shared_ptr<gpu::Texture> overlay2Texture;
  std::shared_ptr<gpu::Texture> standTexture;
  std::shared_ptr<gpu::Texture> backdropTexture;  // the gradient or the backdrop picture
  std::shared_ptr<gpu::Texture> scrollTexture;    // the finished scene the scroll quads show
  DS_SimpleMesh<DX_V::PTT> ballQuad;
  DS_SimpleMesh<DX_V::PTT> standQuad;
  std::array<ScrollQuad, 2> scrollQuads{};
  std::array<DS_SimpleMesh<DX_V::TLC>, 4> barMeshes;

  BallLayout layout;
  float bobValue = 0;
  std::int32_t backdropPosition = kPositionFit;
  std::int32_t savedBackdropPosition = kPositionFit;
  bool pushing = false;
  std::uint32_t savedWidth = 0;
  std::uint32_t savedHeight = 0;
  // Owned by the scene: each glass-ball scene keeps its own spin phase.
  SpinClock spin;
};

}  // namespace tl
