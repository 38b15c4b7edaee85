#pragma once
// DS_3D_in_2D_array_Constructor: many copies of one small textured mesh
// falling, drifting, tumbling and swinging over the whole scene (autumn
// leaves, typically). The layer carries its .x mesh and its picture embedded;
// each copy is a child frame of the object's mesh frame moved by a
// DS_LeafFallAnim. The copies are made once, with the object, and wrap round
// the scene for ever; a later change of `count` does not touch them.
//
// Stored form (after its header; version 1): the layer name ReadString,
// count ReadUInt, meshFile and textureFile as file records, leafSize,
// fallSpeed, wobble, wobbleChanges and spin ReadUInt, fallDirection ReadInt,
// then the DS_ABObj_Constructor level.

#include <cstdint>
#include <memory>

#include "archive/embedded_file.h"
#include "drawing/mesh_draws.h"
#include "layers/base/ds_abobj.h"
#include "layers/base/ds_abobj_constructor.h"
#include "layers/objects3d/path_animations.h"
#include "params/media_param_t.h"

namespace tl {

class DS_3D_in_2D_array_Constructor final : public DS_ABObj_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_3D_in_2D_array_Constructor";
  // The most copies one layer makes; the count comes from the archive, and
  // every copy costs two draws a frame.
  static constexpr std::uint32_t kMaxCopies = 4096;

  DS_3D_in_2D_array_Constructor() = default;
  DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;
  std::unique_ptr<DS_ABObj> CreateObject(ScreenContext& screen) const override;

  EmbeddedFile meshFile;     // a DirectX .x file
  EmbeddedFile textureFile;  // a picture
  MediaParamT<std::uint32_t> count;
  FallSettings fallSettings;
};

class DS_3D_in_2D_array final : public DS_ABObj {
 public:
  // Loads mesh and picture through the screen's store and makes the copies.
  DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> layerCopy, ScreenContext& screen);
  ~DS_3D_in_2D_array() override;

  void Render(ScreenContext& screen, DS_ABRender& scene) override;
  // Every copy's path to `time`, in the screen's scene size.
  void Advance(ScreenContext& screen, float time) override;
  void UpdateLayout(const ScreenContext& /*screen*/) override {}

  const MeshArray& Meshes() const { return meshes_; }

 private:
  DS_3D_in_2D_array_Constructor* props_;
  PathClock clock_;
  MeshArray meshes_;
};

}  // namespace tl
