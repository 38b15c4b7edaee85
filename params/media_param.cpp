#include "params/media_param.h"

#include <algorithm>
#include <utility>

namespace tl {

MediaParam::~MediaParam() {
  const std::vector<MediaControl*> attached = std::move(controls_);
  controls_.clear();
  for (MediaControl* control : attached) control->Detach();
}

void MediaParam::NotifyControls() {
  // By index over the live list: a control may detach itself (or another) while
  // reacting, and must then not be called through a stale copy of the list.
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->Update();
}

void MediaParam::AttachControl(MediaControl& control) { controls_.push_back(&control); }

void MediaParam::RemoveControl(const MediaControl& control) { std::erase(controls_, &control); }

}  // namespace tl
