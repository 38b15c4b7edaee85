#pragma once
// MediaControl: an observer attached to one parameter. When the parameter's value
// changes, the parameter calls Update on each attached control, in attachment order.
//
// MediaControlT<P> is a control that remembers the parameter P it is attached to.
// Destruction is safe in either order: a parameter destroyed first calls Detach on
// its controls, and a control destroyed first removes itself from its parameter.

namespace tl {

class MediaControl {
 public:
  virtual ~MediaControl() = default;
  // Forgets the parameter; called by a parameter that is being destroyed.
  virtual void Detach() {}
  // Reacts to a change of the parameter's value.
  virtual void Update() = 0;

 protected:
  MediaControl() = default;
  MediaControl(const MediaControl&) = default;
  MediaControl& operator=(const MediaControl&) = default;
};

template <class P>
class MediaControlT : public MediaControl {
 public:
  ~MediaControlT() override {
    if (param_ != nullptr) param_->RemoveControl(*this);
  }

  void Detach() override { param_ = nullptr; }

  // Appends this control to `param`'s list (leaving any earlier parameter first).
  void AttachTo(P& param) {
    if (param_ != nullptr) param_->RemoveControl(*this);
    param_ = &param;
    param.AttachControl(*this);
  }

  P* Param() const { return param_; }

 protected:
  MediaControlT() = default;
  // A copy starts detached: attaching it to the source's parameter is the
  // copier's decision, never an accident of copying.
  MediaControlT(const MediaControlT&) : MediaControl() {}
  MediaControlT& operator=(const MediaControlT&) { return *this; }

 private:
  P* param_ = nullptr;
};

}  // namespace tl
