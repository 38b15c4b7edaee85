#pragma once
// I(x): a state name, stage, sampler or light number as an index into the
// state tables and the device's per-stage arrays.

#include <cstddef>

namespace tl::gpu::gl {

constexpr std::size_t I(auto e) { return static_cast<std::size_t>(e); }

}  // namespace tl::gpu::gl
