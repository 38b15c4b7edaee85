#pragma once
// Bindings: controls that call a member function of the parameter's owner when
// the value changes.
//
//   DS_FunLightCtrl<T, C>  value binding: calls (object.*member)(value).
//   DS_FunLightCtrl2<C>    change binding: calls (object.*member)(); the owner
//                          reads whatever parameters it needs itself.
//
// BindValue and BindNotify create them, attach them to the parameter (after a
// scaled parameter's own control, see params/scaled_param.h) and hand them to the
// owner's ControlHolder. BindValue also delivers the current value at once;
// BindNotify waits for the next change.

#include <concepts>
#include <memory>
#include <stdexcept>

#include "params/control_holder.h"
#include "params/media_control.h"
#include "params/media_param.h"
#include "params/media_param_t.h"

namespace tl {

template <class T, class C, class Form = DefaultForm<T>>
class DS_FunLightCtrl final : public MediaControlT<MediaParamTB<T, Form>> {
 public:
  using Member = void (C::*)(T);

  DS_FunLightCtrl(Member function, C& object) : function_(function), object_(&object) {}
  DS_FunLightCtrl(const DS_FunLightCtrl&) = delete;
  DS_FunLightCtrl& operator=(const DS_FunLightCtrl&) = delete;

  void Update() override {
    if (const auto* param = this->Param()) (object_->*function_)(param->Value());
  }

 private:
  Member function_;
  C* object_;
};

template <class C>
class DS_FunLightCtrl2 final : public MediaControl {
 public:
  using Member = void (C::*)();

  DS_FunLightCtrl2(Member function, C& object) : function_(function), object_(&object) {}
  ~DS_FunLightCtrl2() override {
    if (param_ != nullptr) param_->RemoveControl(*this);
  }
  DS_FunLightCtrl2(const DS_FunLightCtrl2&) = delete;
  DS_FunLightCtrl2& operator=(const DS_FunLightCtrl2&) = delete;

  void Detach() override { param_ = nullptr; }
  void Update() override { (object_->*function_)(); }

  void AttachTo(MediaParam& param) {
    if (param_ != nullptr) param_->RemoveControl(*this);
    param_ = &param;
    param.AttachControl(*this);
  }
  MediaParam* Param() const { return param_; }

 private:
  Member function_;
  C* object_;
  MediaParam* param_ = nullptr;
};

namespace detail {
template <class Owner>
Owner& HolderOwner(const ControlHolder<Owner>& holder) {
  if (holder.GetOwner() == nullptr) {
    throw std::logic_error("a binding was created before its holder was given an owner");
  }
  return *holder.GetOwner();
}
}  // namespace detail

// `member` belongs to the holder's owner or to one of its bases.
template <class T, class Form, class C, class Owner>
requires std::derived_from<Owner, C> DS_FunLightCtrl<T, C, Form>
&BindValue(MediaParamTB<T, Form>& param, void (C::*member)(T), ControlHolder<Owner>& holder) {
  C& object = detail::HolderOwner(holder);
  auto binding = std::make_unique<DS_FunLightCtrl<T, C, Form>>(member, object);
  DS_FunLightCtrl<T, C, Form>& result = *binding;
  result.AttachTo(param);
  result.Update();
  holder.Add(std::move(binding));
  return result;
}

template <class C, class Owner>
requires std::derived_from<Owner, C> DS_FunLightCtrl2<C>
&BindNotify(MediaParam& param, void (C::*member)(), ControlHolder<Owner>& holder) {
  C& object = detail::HolderOwner(holder);
  auto binding = std::make_unique<DS_FunLightCtrl2<C>>(member, object);
  DS_FunLightCtrl2<C>& result = *binding;
  result.AttachTo(param);
  holder.Add(std::move(binding));
  return result;
}

}  // namespace tl
