#pragma once
// ScreenContext: what one screen owns for playing a show: the device it draws
// with, the view that maps picture pixels to its pixels, the record of the
// picture as its scene last laid it out, and, once a project is loaded, the
// resource store of that project copy.
//
// The scene player of the screen owns it and passes it down to the show, the
// scenes and the layers' run-time objects on every call that prepares,
// advances or draws; nothing reaches a screen's objects any other way, so two
// screens never disturb each other:
//
//   ScreenContext screen;               // one per screen, owned by its player
//   screen.device = &device;            // whenever the host serves the screen
//   screen.store = loaded.store.get();  // once the project is loaded
//   show.Prepare(screen); ... show.Advance(screen, t); show.Render(screen);

#include "drawing/picture_metrics.h"
#include "drawing/screen_view.h"

namespace tl {

namespace gpu {
class Device;
}
class DS_DocResManager;
class PicturePreparer;

struct ScreenContext {
  // The screen's device; null draws nothing (layouts are still computed).
  gpu::Device* device = nullptr;
  // The resource store of the project copy this screen plays; null until loaded.
  DS_DocResManager* store = nullptr;
  // Decodes the slides' photos off the frame loop, shared with the process's
  // other screens; null: every picture is loaded through the store when the
  // slide is prepared.
  PicturePreparer* pictures = nullptr;
  // Shared by every scene of the screen: each fit lasts until the next one.
  ScreenView view;
  // Written by the scene's layout, read by the layers.
  PictureMetrics metrics;
};

}  // namespace tl
