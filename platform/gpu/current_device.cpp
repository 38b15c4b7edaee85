#include "platform/gpu/current_device.h"

namespace tl {

gpu::Device* currentDevice = nullptr;

}  // namespace tl
