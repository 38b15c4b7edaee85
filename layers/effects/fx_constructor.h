#pragma once
// DS_FX_Constructor: the base of the effect layers. An effect layer draws the
// picture quad (or, for fire, a mesh of its own) through an effect, limited
// to the area of a mask picture the author painted; most kinds read the
// picture drawn below them and write a changed copy of it. Every kind:
//
//   class DS_XFX final : public DS_FX_Constructor {
//     kClassName, kVersion; its own fields;
//     ReadItem (its fields, then DS_FX_Constructor::ReadLevel), Write;
//     Clone; RenderEffect (its parameters, then DrawEffectQuad);
//     LoadEffect / AdvanceEffect when it loads pictures or animates more;
//   };
//
// The run-time object is a DS_BrushObj owning a Clone of the layer, which
// loads the effect and the mask once, when the object is made.
//
// Stored section (version 2): item header "DS_FX_Constructor", speed (UInt,
// applied), usesBackground (Int), maskId (GUID string), maskName (String),
// maskFlag (Bool), effectLink (path, stamp), from version 2 zoom (UInt,
// applied), then the "DS_ABObj_Constructor" section.

#include <cstdint>
#include <memory>
#include <optional>

#include "archive/guid.h"
#include "archive/primitives.h"
#include "document/doc_res_types.h"
#include "document/file_link.h"
#include "drawing/simple_mesh.h"
#include "drawing/vertex_formats.h"
#include "layers/base/ds_abobj_constructor.h"
#include "layers/effects/mask_area.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"

namespace tl {

namespace gpu {
class Effect;
class Texture;
}  // namespace gpu
class DS_ABRender;

class DS_FX_Constructor : public DS_ABObj_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_FX_Constructor";
  // The module that holds the stock effects and pictures.
  static constexpr char16_t kStockModule[] = u"shelfpack.dll";

  ~DS_FX_Constructor() override;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // A DS_BrushObj over a Clone of this layer, whose effect and mask (the
  // store's GUID picture of maskId; none when absent) are loaded from the
  // screen's resource store.
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;
  // The authoring tool's duplicate: a new mask key, and no mask picture yet.
  void MakeUnique();

  // The effect of effectLink from the screen's store (none without a
  // store), then the mask. Kinds that need pictures override it and call this first.
  virtual void LoadEffect(ScreenContext& screen, std::shared_ptr<gpu::Texture> maskTexture);
  // The outline drawing of the authoring tool; playback draws none.
  virtual void OutlineHook() {}
  const std::shared_ptr<gpu::Texture>& MaskTexture() const { return mask; }
  // The effect's clock (speed's phase) to show time `time`; kinds with their
  // own animation override it and call this first.
  virtual void AdvanceEffect(float time);
  // Sets the kind's parameters and draws; nothing without an effect.
  virtual void RenderEffect(ScreenContext& screen, DS_ABRender& scene) = 0;
  void SetMask(std::shared_ptr<gpu::Texture> texture) { mask = std::move(texture); }
  // A deep copy of the layer (the effect and mask shared).
  virtual std::unique_ptr<DS_FX_Constructor> Clone() const = 0;

  // How far (in texture units) the effect may change the picture beyond its
  // mask's area; the move takes its area along.
  virtual float MaskReach() const { return 0.0f; }

  // True when the layer reads the picture drawn below it.
  bool ReadsBackground() const { return usesBackground.Value() != 0; }
  // The effect's clock.
  float Phase() const { return speed.Phase(); }

  MediaSpeedParam speed;  // scale 0.02: 50 is speed 1.0
  MediaParamT<std::int32_t> usesBackground;
  DS_HLSLEffectFile effectLink;
  UINTSclaleTo<float> zoom;             // scale 0.02: 50 is zoom 1.0
  Guid maskId;                          // the mask picture among the store's GUID pictures
  ds_string maskName;                   // stored for the authoring tool
  Flag maskFlag = true;                 // stored for the authoring tool
  std::shared_ptr<gpu::Texture> mask;   // run-time
  std::shared_ptr<gpu::Effect> effect;  // run-time, shared with the store
  // Run-time: where the mask lets the effect show (unknown without a mask
  // whose texels could be read).
  std::optional<MaskArea> maskArea;

 protected:
  // A new layer whose effect link is the stock module's `effectId`, with a
  // fresh mask key.
  explicit DS_FX_Constructor(std::int64_t effectId);
  DS_FX_Constructor(const DS_FX_Constructor&) = default;
  DS_FX_Constructor& operator=(const DS_FX_Constructor&) = delete;

  // The common ending of RenderEffect: the technique for usesBackground,
  // "Scale", "Mask" and "Background", then the picture quad through the
  // effect. The caller has checked that there is an effect.
  void DrawEffectQuad(ScreenContext& screen, DS_ABRender& scene);

 private:
  // The mask quad over `area` of a width × height picture; false when it has no buffer.
  bool PlaceMaskQuad(float width, float height, const MaskArea& area);

  // Made by LoadEffect on the layer copy's own screen (a copy shares it until then).
  std::shared_ptr<DS_SimpleMesh<DX_V::PT>> maskQuad_;
  MaskArea placedArea_{0, 0, 0, 0};
  float placedWidth_ = 0.0f;
  float placedHeight_ = 0.0f;
};

}  // namespace tl
