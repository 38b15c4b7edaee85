// Every instance the system uses, compiled once here so that a template error
// shows up in this library rather than in the first owner that needs it.

#include <cstdint>

#include "archive/ds_string.h"
#include "archive/primitives.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "platform/math/types.h"

namespace tl {

template class MediaParamTB<std::int32_t>;
template class MediaParamTB<std::uint32_t>;
template class MediaParamTB<std::uint32_t, ULongForm>;
template class MediaParamTB<Vector3>;
template class MediaParamTB<Point>;
template class MediaParamTB<ds_string>;

template class UINTSclaleTo<std::uint8_t>;
template class UINTSclaleTo<float>;

}  // namespace tl
