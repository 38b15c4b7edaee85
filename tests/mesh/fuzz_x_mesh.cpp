// Feeds arbitrary bytes to the .x mesh reader. The first byte picks the form
// the rest is read in, so that the fuzzer need not find the header itself.
// Any crash, sanitizer report, allocation beyond the input or endless loop is
// a fault, and so is a mesh that breaks its promises.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/mesh/x_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kHeaders[] = {"xof 0303txt 0032", "xof 0303bin 0032", "xof 0303bin 0064", "xof 0303tzip0032",
                                         "xof 0303bzip0032"};
  std::vector<std::uint8_t> file;
  if (data[0] < 5) {
    file.assign(kHeaders[data[0]], kHeaders[data[0]] + 16);
    file.insert(file.end(), data + 1, data + size);
  } else {
    file.assign(data + 1, data + size);  // a header of the fuzzer's own
  }
  tl::MeshLimits limits;
  limits.maxFileBytes = 1 << 20;
  const auto mesh = tl::LoadXMesh(file, limits);
  if (!mesh) return 0;
  if (mesh->vertices.empty() || mesh->vertices.size() > limits.maxVertices) __builtin_trap();
  if (mesh->indices.empty() || mesh->indices.size() % 3 != 0) __builtin_trap();
  for (const std::uint16_t index : mesh->indices) {
    if (index >= mesh->vertices.size()) __builtin_trap();
  }
  return 0;
}
