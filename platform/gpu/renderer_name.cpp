#include "platform/gpu/renderer_name.h"

#include "platform/gpu/gl/gl_device.h"

namespace tl::gpu {

std::string RendererName(Device& device) {
  auto* gl = dynamic_cast<gl::GlDevice*>(&device);
  if (gl == nullptr) return "";
  gl->Context()->MakeCurrent();
  const GLubyte* name = glGetString(GL_RENDERER);
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace tl::gpu
