#pragma once
// LoadProject: reads a project archive (the header string, the slide show,
// then the document's resource store) into objects of this process. Each
// screen loads its own copy.
//
//   auto loaded = LoadProject(bytes, resourceDevice, ModuleSource::Default());
//   if (!loaded) { report(loaded.error()); return ErrMediaLoadFailed; }
//   screen.store = loaded->resources.get();   // the screen that plays this copy
//
// A project is refused, with a reason that names the offset, when its data
// ends before the last item, when it names a class that this program does not
// know, or when it holds no slide: none of these can be played as intended.

#include <cstdint>
#include <memory>
#include <span>

#include "document/doc_res_manager.h"
#include "platform/base/expected.h"

namespace tl {

namespace res {
class ResourceModule;
}

class DS_SlideShow_Light;

// The resource holding a project in an executable's pack: type "DDS", id 107.
inline constexpr std::uint32_t kProjectResourceId = 107;

struct LoadedProject {
  std::unique_ptr<DS_SlideShow_Light> show;
  std::unique_ptr<DS_DocResManager> resources;

  LoadedProject();
  LoadedProject(LoadedProject&&) noexcept;
  LoadedProject& operator=(LoadedProject&&) noexcept;
  ~LoadedProject();
};

// Reads the archive `bytes` (every class it names must be registered:
// show/project_classes.h). The store is the caller's to hand to its screen.
// With `bytesOwner`, which keeps `bytes` alive, the store's embedded files are
// pieces of the archive (one copy of the photos however many screens load
// it); without, the store copies them.
Expected<LoadedProject> LoadProject(std::span<const std::uint8_t> bytes, DocResDevice& device, ModuleSource modules,
                                    DS_DocResManager::Diagnostic diagnostic = {},
                                    std::shared_ptr<const void> bytesOwner = {});

// The project resource of `module`, or a failure naming what is missing.
Expected<std::span<const std::uint8_t>> FindProject(const res::ResourceModule& module);

}  // namespace tl
