/*
 * A bar is a four-vertex strip of kBarColor at z 0 and w 1, cornered bottom-left, top-left,
 * bottom-right, top-right.
 */
#include "drawing/bar_quads.h"

namespace tl {

BarQuad Bar(float left, float top, float right, float bottom) {
  return {{{left, bottom, 0, 1, kBarColor},
           {left, top, 0, 1, kBarColor},
           {right, bottom, 0, 1, kBarColor},
           {right, top, 0, 1, kBarColor}}};
}

BarQuad Moved(BarQuad bar, float dx, float dy) {
  for (DX_V::TLC& vertex : bar) {
    vertex.x += dx;
    vertex.y += dy;
  }
  return bar;
}

}  // namespace tl
