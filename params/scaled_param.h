#pragma once
// UINTSclaleTo<T>: an unsigned setting with a derived view of it, T = unsigned char
// or float: derived = value × scale + offset, in single precision. The parameter is
// its own control: it attaches itself as its first control, so the derived value
// is current before any binding runs.
//
// The owner sets scale and offset once after construction (SetScaleAndOffset);
// they are never stored in the archive. Load these parameters with ReadAndSet: a
// ReadRaw leaves the derived value stale.

#include <cstdint>
#include <type_traits>

#include "params/media_control.h"
#include "params/media_param_t.h"

namespace tl {

// The derived values. Convert the value as an unsigned 32-bit number to float,
// multiply by the scale and add the offset, every step rounded to float.
float ScaledFloat(std::uint32_t value, float scale, float offset);
// As ScaledFloat, then truncated toward zero to an integer whose low 8 bits are
// kept (255.9 gives 255, 256 gives 0, -1.5 gives 255). Results beyond the 32-bit
// range are defined too: every float of magnitude 2^31 or more is a multiple of
// 256, so its low byte is 0; NaN also gives 0.
std::uint8_t ScaledByte(std::uint32_t value, float scale, float offset);

template <class T>
class UINTSclaleTo : public MediaParamT<std::uint32_t>, public MediaControlT<MediaParamT<std::uint32_t>> {
 public:
  UINTSclaleTo() { AttachSelf(); }
  // Copies value, scale and offset into a fresh parameter that is its own control.
  UINTSclaleTo(const UINTSclaleTo& other)
      : MediaParamT<std::uint32_t>(other),
        MediaControlT<MediaParamT<std::uint32_t>>(),
        derived_(other.derived_),
        scale_(other.scale_),
        offset_(other.offset_) {
    AttachSelf();
  }
  UINTSclaleTo& operator=(const UINTSclaleTo& other) {
    if (this == &other) return *this;
    scale_ = other.scale_;
    offset_ = other.offset_;
    if (Value() != other.Value()) {
      SetValue(other.Value());  // recomputes the derived value as the first control
    } else {
      Update();
    }
    return *this;
  }

  // Recomputes the derived value from the current value, scale and offset.
  void Update() override {
    if constexpr (std::is_same_v<T, float>) {
      derived_ = ScaledFloat(Value(), scale_, offset_);
    } else {
      static_assert(std::is_same_v<T, std::uint8_t>, "UINTSclaleTo scales to float or unsigned char");
      derived_ = ScaledByte(Value(), scale_, offset_);
    }
  }

  // Writes both fields and recomputes the derived value once.
  void SetScaleAndOffset(float scale, float offset) {
    scale_ = scale;
    offset_ = offset;
    Update();
  }

  T Derived() const { return derived_; }
  float Scale() const { return scale_; }
  float Offset() const { return offset_; }

 private:
  void AttachSelf() {
    AttachTo(*this);
    Update();
  }

  T derived_{};
  float scale_ = 1.0f;
  float offset_ = 0.0f;
};

// MediaFloat<unsigned int>: the same fields and behaviour as UINTSclaleTo<float>,
// as a type of its own.
template <class T>
class MediaFloat;

template <>
class MediaFloat<std::uint32_t> final : public UINTSclaleTo<float> {};

}  // namespace tl
