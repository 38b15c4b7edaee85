/*
 * Reads a project archive in a fixed order: header text, slide show item, resource store. It stops
 * at the first reader fault with a reason, and refuses a show without slides. The bytes are
 * wrapped together with their owner, so the store can keep pieces of them. FindProject finds the
 * archive bytes in a resource module.
 */
#include "show/load_project.h"

#include <string>

#include "archive/iof_reader.h"
#include "archive/resource_buffer.h"
#include "platform/resources/resource_module.h"
#include "platform/resources/resource_type.h"
#include "show/slide_container.h"
#include "show/slide_show.h"

namespace tl {

// These are defaulted here so that the unique_ptr destructors see the complete slide show type,
// which the header only declares.
LoadedProject::LoadedProject() = default;
LoadedProject::LoadedProject(LoadedProject&&) noexcept = default;
LoadedProject& LoadedProject::operator=(LoadedProject&&) noexcept = default;
LoadedProject::~LoadedProject() = default;

Expected<LoadedProject> LoadProject(std::span<const std::uint8_t> bytes, DocResDevice& device, ModuleSource modules,
                                    DS_DocResManager::Diagnostic diagnostic, std::shared_ptr<const void> bytesOwner) {
  if (bytes.empty()) return Error{"the project is empty"};
  ResourceBuffer buffer(bytes, std::move(bytesOwner));
  // The header text names the format version; any text is accepted.
  ds_string header;
  buffer.ReadString(header);
  DS_IOF_R<ResourceBuffer> reader(buffer);

  LoadedProject project;
  project.show = std::make_unique<DS_SlideShow_Light>();
  const ItemHeader showHeader = ReadItemHeader(reader);
  project.show->ReadItem(reader, showHeader.version);
  // This is checked before the slide count, so truncated data reports its fault rather than "no
  // slide".
  if (const auto fault = reader.Fault()) return Error{"the slide show cannot be read: " + DescribeFault(*fault)};
  if (project.show->slides.empty()) return Error{"the project holds no slide"};

  // The store reads on from where the show ended, which is why it comes only after the show's
  // fault check.
  project.resources = DS_DocResManager::Read(reader, device, std::move(modules), std::move(diagnostic));
  if (const auto fault = reader.Fault()) {
    return Error{"the resource store cannot be read: " + DescribeFault(*fault)};
  }
  return project;
}

Expected<std::span<const std::uint8_t>> FindProject(const res::ResourceModule& module) {
  const auto found = module.Find(res::DdsType(), kProjectResourceId);
  // An empty resource counts as missing too.
  if (!found || found->empty()) return Error{"no project resource (\"DDS\" 107) in the program"};
  return *found;
}

}  // namespace tl
