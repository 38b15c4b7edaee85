#pragma once
// DS_ABObj: the run-time object of a layer. A slide makes one per layer when
// it is prepared for a screen; the object owns a private copy of the layer's
// properties, is advanced on the layer clock every frame and drawn through
// the scene. Every call names the screen it plays on (the one it was made for).

#include <cstdint>
#include <memory>

#include "archive/primitives.h"

namespace tl {

class DS_ABObj_Constructor;
class DS_ABRender;
struct ScreenContext;

class DS_ABObj {
 public:
  explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> layerCopy);
  DS_ABObj(const DS_ABObj&) = delete;
  DS_ABObj& operator=(const DS_ABObj&) = delete;
  virtual ~DS_ABObj();

  // Draws the object on `screen` by calling the scene's operation for its geometry.
  virtual void Render(ScreenContext& screen, DS_ABRender& scene) = 0;
  // Advances the object to `time` (seconds of show time) in the screen's
  // scene size.
  virtual void Advance(ScreenContext& screen, float time) = 0;
  // Brings the layer's pixel rectangle up to date with its fractions, for the
  // screen's scene size.
  virtual void UpdateLayout(const ScreenContext& screen) = 0;
  // Sound objects start (true) or stop (false) their sound.
  virtual void SetActive(bool /*active*/) {}
  // True for objects that read the picture drawn below them.
  virtual bool UsesBackground() const { return false; }
  virtual void Notify(std::int32_t /*argument*/) {}
  virtual bool HitTest(Point /*point*/) { return false; }

  DS_ABObj_Constructor& Layer() { return *layer; }
  const DS_ABObj_Constructor& Layer() const { return *layer; }

 protected:
  std::unique_ptr<DS_ABObj_Constructor> layer;
};

}  // namespace tl
