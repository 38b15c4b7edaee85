#pragma once
// currentDevice: the device that scenes, layers and the resource store draw
// through. The host points it at the device of the screen unit being served
// before it calls into the show; tools and tests set it to their own device.

#include "platform/gpu/device.h"

namespace tl {

extern gpu::Device* currentDevice;

}  // namespace tl
