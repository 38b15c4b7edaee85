#pragma once
// DS_ButterflyConstructor: butterflies flying about the view area. Each is a
// body frame with two wing frames; its controller AC_Butterfly flaps the
// wings, banks in turns, climbs and glides, takes a random decision at most
// every 0.25 units of scaled time, and turns back at the edges of the area.
// The model's body lies along z (head at +z, top at −y), a wing along +x,
// hinged on z; the second wing is the first mirrored.
//
// Draw items: 0 the body (bodyTexture, bodyMesh), opaque; 1 the wings
// (objectTexture, objectMesh), transparent, so both sides show.
//
// Stored form (after its header; version 2): bodyTexture and bodyMesh as
// links, tuningA and tuningB ReadUInt (applied), wingScale ReadFloat (version
// 2 on), then the DS_3D_Obj_Ctrl level.

#include <cstdint>
#include <memory>

#include "drawing/animation_base.h"
#include "layers/objects3d/obj3d_ctrl.h"
#include "params/scaled_param.h"
#include "platform/math/matrix.h"

namespace tl {

// A value moving towards its target at a fixed rate, landing on it exactly.
struct Approacher {
  float current = 0;
  float target = 0;
  float rate = 0;

  // A rate of 0 keeps the rate's size; its sign turns towards the target.
  void SetTarget(float newTarget, float newRate);
  void Step(float dt);
};

// Turns a wing frame about its hinge; the body's controller sets the angle.
class AC_ButterflyWing final : public DS_AnimationBase {
 public:
  void Apply(DS_Frame& frame) override;

  Matrix wingMatrix = MatrixIdentity();
  Flag wingFlag{true};
};

class DS_ButterflyConstructor;

class AC_Butterfly final : public DS_AnimationBase {
 public:
  // Draws the start position in the view area, then the heading.
  AC_Butterfly(DS_ButterflyConstructor& layer, AC_ButterflyWing& wingA, AC_ButterflyWing& wingB);
  ~AC_Butterfly() override;

  void Apply(DS_Frame& frame) override;

  DS_ButterflyConstructor* layer;
  AC_ButterflyWing* wingA;  // owned by the wing frames
  AC_ButterflyWing* wingB;
  float flapAngle = 0;
  float flapMax = 55;
  float flapMin = -55;
  float flapVelocity = 100;
  Vector3 position{};
  Approacher climb{50, 50, 250};  // vertical speed, positive downwards
  Approacher heading{};           // degrees, 0 to the right
  Approacher bank{0, 0, 50};      // roll, degrees
  Approacher flightSpeed{50, 50, 350};
  Matrix pitchMatrix;
  Matrix mirror;
  Matrix sizeScale = MatrixIdentity();
  std::int32_t state = 0;  // 0: full beat, 1: low beat
  std::int32_t requestedState = 0;
  float lastDecision = 0;  // scaled time

 private:
  void OnSizeChanged(std::uint32_t size);
  void KeepInView();
  void FollowFlightState();

  ControlHolder<AC_Butterfly> controls_;
};

class DS_ButterflyConstructor final : public DS_3D_Obj_Ctrl {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr char16_t kClassName[] = u"DS_ButterflyConstructor";

  DS_ButterflyConstructor();
  DS_ButterflyConstructor(const DS_ButterflyConstructor& other) = default;

  void ReadItem(DS_IOF_Virtual& stream, std::uint32_t version);
  void Write(DS_IOF_Virtual& stream) const override;

  void BuildDrawItems(ScreenContext& screen, std::vector<ObjectDrawItem>& items) const override;
  void AssignFrames(std::span<const std::unique_ptr<DS_Frame>> instances,
                    std::vector<ObjectDrawItem>& items) const override;
  std::unique_ptr<DS_Frame> CreateInstance() override;
  std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override;

  DS_ImageFileLink bodyTexture;
  DS_MeshFile bodyMesh;
  UINTSclaleTo<float> tuningA;  // kept for the authoring tool; the flight does not use them
  UINTSclaleTo<float> tuningB;
  float wingScale = 1.0f;
};

}  // namespace tl
