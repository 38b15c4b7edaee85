#pragma once
// DS_3D_Obj_Ctrl: a layer of `count` copies of a small textured 3D model in
// the view area, each copy a tree of frames moved by its own controllers. The
// concrete layers (butterflies, clocks) say which meshes and pictures make
// their draw items, how one copy is built, and which frames each item draws.
//
// Its run-time object, DS_3DObjArray, owns the copies: it makes them when it
// is made and whenever `count` changes (the oldest go first, the others keep
// their motion), updates every copy's frames once a frame on the layer clock,
// and hands each draw item to the scene's Draw3DObject.
//
// Stored form of this level (after the concrete class's own fields): item
// header "DS_3D_Obj_Ctrl" (version 1, read and ignored), count ReadUInt, size
// ReadUInt, objectTexture and objectMesh as links, then the DS_ViewObjCtrl level.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/file_link.h"
#include "drawing/ds_frame.h"
#include "drawing/mesh_draws.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/view_obj_ctrl.h"
#include "params/control_holder.h"
#include "params/media_param_t.h"

namespace tl {

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_3D_Obj_Ctrl";
  // The most copies one layer makes. The count comes from the archive; every
  // copy costs a few draws a frame, so a few thousand already take seconds a
  // frame in software, while an unchecked count could ask for billions.
  static constexpr std::uint32_t kMaxCopies = 4096;

  ~DS_3D_Obj_Ctrl() override;

  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // A DS_3DObjArray over a clone, for `screen`.
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;

  // Sizes `items` and loads a mesh and a picture into every one.
  virtual void BuildDrawItems(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const = 0;
  // Puts the frames of all copies into the items' frame lists.
  virtual void AssignFrames(std::span<const std::unique_ptr<DS_Frame>> instances,
                            std::vector<ObjectDrawItem>& items) const;
  // One new copy: a root frame with its children and controllers.
  virtual std::unique_ptr<DS_Frame> CreateInstance() = 0;
  // How an editor outlines the layer (0: its area, 1: a placed object).
  virtual std::int32_t OutlineStyle() const { return 0; }
  // A new layer of the same class with every field copied.
  virtual std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const = 0;
  // The layer's object picture changed while its run-time object exists.
  virtual void OnObjectTextureChanged(ScreenContext& /*screen*/, std::vector<ObjectDrawItem>& /*items*/) const {}

  // Loads `item` from a picture link (its first frame) and a mesh link
  // through the screen's resource store; what the store cannot make stays
  // empty (the item then draws untextured, or nothing).
  static void LoadDrawItem(ScreenContext& screen, ObjectDrawItem& item, const FileLinkKey& picture,
                           const FileLinkKey& mesh);

  MediaParamT<std::uint32_t> count;
  MediaParamT<std::uint32_t> size;
  DS_ImageFileLink objectTexture;
  DS_MeshFile objectMesh;

 protected:
  DS_3D_Obj_Ctrl();
  DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl& other) = default;
  DS_3D_Obj_Ctrl& operator=(const DS_3D_Obj_Ctrl&) = delete;
};

// How butterflies and clocks sort their frames: every root into item 0,
// every root's children, in order, into item 1.
void AssignRootsAndChildren(std::span<const std::unique_ptr<DS_Frame>> instances, std::vector<ObjectDrawItem>& items);

class DS_3DObjArray final : public DS_ABObj {
 public:
  // Builds the draw items and the copies on `screen`, which the object keeps
  // for reloading its items later.
  DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> layerCopy, ScreenContext& screen);
  ~DS_3DObjArray() override;

  void Render(ScreenContext& screen, DS_ABRender& scene) override;
  // The layer clock, then every copy's frames from its root down.
  void Advance(ScreenContext& screen, float time) override;
  void UpdateLayout(const ScreenContext& /*screen*/) override {}
  bool HitTest(Point point) override;

  // Makes or removes copies (the oldest first) until there are `n`, at most
  // kMaxCopies, and sorts the frames into the draw items again.
  void SetInstanceCount(std::uint32_t n);

  DS_3D_Obj_Ctrl& Props() { return *props_; }
  std::span<const std::unique_ptr<DS_Frame>> Instances() const { return instances_; }
  const std::vector<ObjectDrawItem>& Items() const { return items_; }

 private:
  void OnObjectTextureChanged();

  DS_3D_Obj_Ctrl* props_;
  ScreenContext* screen_;
  std::vector<std::unique_ptr<DS_Frame>> instances_;  // in creation order
  std::vector<ObjectDrawItem> items_;
  ControlHolder<DS_3DObjArray> controls_;  // last: its bindings go first
};

}  // namespace tl
