#pragma once
// The headless back end: a device that renders into an off-screen back buffer
// with no window and no GPU needed (Mesa's software rasterizer will do). For
// tests, benchmarks and rendering frames to files.

#include <memory>

#include "platform/base/expected.h"
#include "platform/gpu/device.h"

namespace tl::gpu {

// A device with a width × height A8R8G8B8 back buffer and a 16-bit depth
// surface. The context comes from EGL without a surface or, where that cannot
// be had, from SDL's off-screen video driver. Fails with a reason when neither
// gives an OpenGL 3.3 core context (no EGL library, no driver).
Expected<std::unique_ptr<Device>> CreateHeadlessDevice(int width, int height);

}  // namespace tl::gpu
