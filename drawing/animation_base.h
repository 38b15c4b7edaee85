#pragma once
// DS_AnimationBase: what moves a frame of a 3D object. The frame owns its
// controller; each update of the frame asks the controller for the frame's
// world matrix (before the parent's matrix is applied).

namespace tl {

class DS_Frame;

class DS_AnimationBase {
 public:
  DS_AnimationBase() = default;
  DS_AnimationBase(const DS_AnimationBase&) = delete;
  DS_AnimationBase& operator=(const DS_AnimationBase&) = delete;
  virtual ~DS_AnimationBase() = default;

  // Sets the frame's worldMatrix (and anything else of the frame it drives).
  virtual void Apply(DS_Frame& frame) = 0;
  // A value kept for the controller; nothing reads it.
  void SetValue(float newValue) { value = newValue; }

  float value = 0.0f;
};

}  // namespace tl
