#pragma once
// What draws for a device, as its driver names it ("llvmpipe (LLVM 15.0.6,
// 256 bits)", "AMD Radeon RX 6600 (radeonsi, ...)"), for the display settings.

#include <string>

#include "platform/gpu/device.h"

namespace tl::gpu {

// Empty when the device does not say.
std::string RendererName(Device& device);

}  // namespace tl::gpu
