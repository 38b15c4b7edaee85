#pragma once
// GLSL 330 sources that emulate the fixed-function pipeline for one FfpKey.
//
// Vertex stage: D3D's row-vector matrices are uploaded as they are, which GLSL
// reads as their transpose, so `M * v` computes the row-vector product v × M.
// Clip space is then turned into GL's: y negated (screen row 0, the top, is
// GL's first row in every render target), z from [0, w] to [-w, w], and a
// shift of just under half a pixel that puts pixel centres on integer
// coordinates (see kPixelCentreShift in gl_device_uniforms.cpp).
//
// Pixel stage: texture stages in order until the first disabled one, then the
// specular colour, then the alpha test.

#include <string>

#include "platform/gpu/gl/ffp_key.h"

namespace tl::gpu::gl {

std::string FfpVertexSource(const FfpKey& key);
std::string FfpFragmentSource(const FfpKey& key);

}  // namespace tl::gpu::gl
