// Feeds arbitrary bytes to the effect path as a project's effect file reaches
// the device: our parser, then, for a file it accepts, the OpenGL driver's
// GLSL compiler and linker on a headless device (nothing is drawn: GLSL may
// loop for as long as it likes, which no check of ours can tell). Any crash,
// sanitizer report or hang is a fault, and so is a description beyond the
// parser's bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gpu/effect.h"
#include "platform/gpu/effect_file.h"
#include "platform/gpu/headless.h"

namespace {

tl::gpu::Device* device = nullptr;

void CheckBounds(const tl::gpu::EffectDescription& description) {
  if (description.parameters.size() > tl::gpu::kMaxEffectParameters ||
      description.shaders.size() > tl::gpu::kMaxEffectShaders ||
      description.techniques.size() > tl::gpu::kMaxEffectTechniques) {
    std::abort();
  }
  for (const auto& technique : description.techniques) {
    if (technique.passes.size() > tl::gpu::kMaxEffectPasses) std::abort();
    for (const auto& pass : technique.passes) {
      const auto shaders = static_cast<int>(description.shaders.size());
      if (pass.vertexShader >= shaders || pass.fragmentShader >= shaders) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static auto made = tl::gpu::CreateHeadlessDevice(16, 16);
  if (!made) std::abort();
  device = made->get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::as_bytes(std::span(data, size));
  const auto description = tl::gpu::ParseEffectFile(bytes);
  if (!description) return 0;
  CheckBounds(*description);
  (void)tl::gpu::CreateEffect(*device, bytes);
  return 0;
}
