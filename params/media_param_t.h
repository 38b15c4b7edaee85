#pragma once
// Typed parameters: MediaParamTB<T> holds a value. MediaParamT<T> names the same
// parameter; owners use both names.
//
// Change rule: SetValue stores a value that differs from the current one and calls
// NotifyControls; an equal value changes nothing and calls no control.
//
// Stored forms (the bare value, see params/stored_form.h):
//   ReadRaw(stream)     writes the stored value straight into the value; no control
//                       is told, so derived values are not brought up to date.
//   ReadAndSet(stream)  reads into a scratch copy of the current value and applies
//                       it with SetValue; at the end of the data the scratch keeps
//                       the current value and nothing changes.
//   Write(stream)       writes the value; it mirrors both read forms.
//
// Copying: a copy is a fresh parameter with the source's value; the source's
// controls stay with the source. Assigning goes through SetValue, so the target's
// own controls see the new value.
//
// Instances: int (std::int32_t), unsigned int (std::uint32_t), unsigned long
// (std::uint32_t with ULongForm; aliases below), Vector3, Point and ds_string.

#include <cstdint>

#include "archive/iof_stream.h"
#include "params/media_param.h"
#include "params/stored_form.h"

namespace tl {

template <class T, class Form = DefaultForm<T>>
class MediaParamTB : public MediaParam {
 public:
  using ValueType = T;
  using StoredForm = Form;

  MediaParamTB() = default;
  MediaParamTB(const MediaParamTB& other) : MediaParam(other), value_(other.value_) {}
  MediaParamTB& operator=(const MediaParamTB& other) {
    SetValue(other.value_);
    return *this;
  }

  const T& Value() const { return value_; }

  void SetValue(const T& value) {
    if (value == value_) return;
    value_ = value;
    NotifyControls();
  }

  // Writes the value without telling any control.
  void StoreRaw(const T& value) { value_ = value; }

  void ReadRaw(DS_IOF_Virtual& stream) { Form::Read(stream, value_); }
  void ReadAndSet(DS_IOF_Virtual& stream) {
    T scratch = value_;
    Form::Read(stream, scratch);
    SetValue(scratch);
  }
  void Write(DS_IOF_Virtual& stream) const { Form::Write(stream, value_); }

 private:
  T value_{};
};

template <class T, class Form = DefaultForm<T>>
using MediaParamT = MediaParamTB<T, Form>;

// The "unsigned long" instances: 32-bit values stored with ReadULong / WriteULong.
using MediaParamTBULong = MediaParamTB<std::uint32_t, ULongForm>;
using MediaParamTULong = MediaParamT<std::uint32_t, ULongForm>;

}  // namespace tl
