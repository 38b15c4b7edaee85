#pragma once
// DS_DirectionBased: the base of effects that act along one direction in the
// picture: a distance and an angle, and the direction vector that follows
// the angle.
//
// angle is read without notification; a Clone works out the direction from
// the stored value.
//
// Stored section: item header "DS_DirectionBased" (version not used),
// distance (UInt, applied), angle (UInt), then the DS_FX_Constructor section.

#include <cstdint>

#include "layers/effects/fx_constructor.h"
#include "params/control_holder.h"
#include "platform/math/types.h"

namespace tl {

class DS_DirectionBased : public DS_FX_Constructor {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr char16_t kClassName[] = u"DS_DirectionBased";

  ~DS_DirectionBased() override;

  void ReadLevel(DS_IOF_Virtual& stream);
  void WriteLevel(DS_IOF_Virtual& stream) const;

  // direction = (1, 0, 0) turned by (360 − angle)°.
  void UpdateDirections();

  UINTSclaleTo<float> distance;  // scale and default set by each kind
  MediaParamT<std::uint32_t> angle;
  Vector3 direction{};  // run-time

 protected:
  explicit DS_DirectionBased(std::int64_t effectId);
  DS_DirectionBased(const DS_DirectionBased& other);

 private:
  void SetUp();
  ControlHolder<DS_DirectionBased> controls_;  // last: its binding goes before the parameters
};

}  // namespace tl
