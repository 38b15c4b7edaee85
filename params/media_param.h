#pragma once
// MediaParam: the base of every parameter. It keeps the controls attached to it
// (not owned, in attachment order) and tells each of them when its value changes.

#include <vector>

#include "params/media_control.h"

namespace tl {

class MediaParam {
 public:
  // Detaches every control still attached; the controls themselves live on.
  virtual ~MediaParam();

  // Calls Update on every attached control, in list order.
  void NotifyControls();

  // Appends `control` to the list. Controls attach themselves through their own
  // AttachTo, which also remembers the parameter.
  void AttachControl(MediaControl& control);
  // Removes every occurrence of `control` from the list.
  void RemoveControl(const MediaControl& control);

  const std::vector<MediaControl*>& Controls() const { return controls_; }

 protected:
  MediaParam() = default;
  // A copy is a fresh parameter: the source's controls are not copied.
  MediaParam(const MediaParam&) {}
  // Assignment keeps the target's own controls.
  MediaParam& operator=(const MediaParam&) { return *this; }

 private:
  std::vector<MediaControl*> controls_;
};

}  // namespace tl
