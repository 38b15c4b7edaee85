#pragma once
// One renderer of one benchmark case at one size: the device or its direct-GL
// twin. Draw renders a frame and waits for it (glFinish), so that a frame's
// time is the real cost, not just the time to queue it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/expected.h"

namespace tl::bench {

class Frames {
 public:
  virtual ~Frames() = default;
  virtual void Draw(std::uint64_t frame) = 0;
  // The picture of the last frame as 0xAARRGGBB (any row order), to check
  // that both renderers drew the same thing; empty with a reason in `error`
  // if the renderer reported a fault.
  virtual std::vector<std::uint32_t> Picture(std::string& error) = 0;
};

using MadeFrames = Expected<std::unique_ptr<Frames>>;

MadeFrames DeviceSprites(int width, int height);
MadeFrames DeviceScreenPass(int width, int height);
MadeFrames DirectSprites(int width, int height);
MadeFrames DirectScreenPass(int width, int height);

}  // namespace tl::bench
