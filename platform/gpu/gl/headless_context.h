#pragma once
// The headless back end's choice of GL context, open to tests so that they
// can take the fallback on a machine where the first choice works.

#include <memory>

#include "platform/base/expected.h"
#include "platform/gpu/gl/gl_context.h"

namespace tl::gpu::gl {

enum class HeadlessRoute {
  Automatic,     // EGL surfaceless; SDL's off-screen video when that cannot be had
  SdlOffscreen,  // SDL's off-screen video only
};

Expected<std::shared_ptr<GlContext>> CreateHeadlessContext(HeadlessRoute route);

}  // namespace tl::gpu::gl
