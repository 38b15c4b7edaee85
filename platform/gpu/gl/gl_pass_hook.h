#pragma once
// GlPassHook: how an effect pass takes over the programs of a GlDevice. While
// a hook is set, every draw asks it for the program instead of generating the
// fixed-function one; the device still applies its fixed state, uploads its
// own uniforms (transforms, render-target size, lights) into that program and
// binds its textures and samplers.

#include "platform/base/expected.h"
#include "platform/gpu/device_types.h"
#include "platform/gpu/gl/gl_program.h"
#include "platform/gpu/state_defaults.h"

namespace tl::gpu::gl {

class GlPassHook {
 public:
  struct Choice {
    GlProgram* program = nullptr;  // never nullptr
    bool compiled = false;         // built for this draw, not found in the cache
  };

  // The program for a draw with these states and vertex format, or why it cannot be built.
  virtual Expected<Choice> Program(const StateTables& states, FvfFlags fvf, int lightCount) = 0;
  // Called with the chosen program in use before each draw: the pass's own uniforms.
  virtual void UploadParameters(GlProgram& program) = 0;

 protected:
  ~GlPassHook() = default;
};

}  // namespace tl::gpu::gl
