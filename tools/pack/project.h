#pragma once
// A project archive as the packer handles it: the header text, the slide show
// and the resource store's tables, with their archive form read and written
// by the classes themselves.
//
//   Project project;                         // header, an empty show, version-3 tables
//   ... fill project.show, project.resources ...
//   auto bytes = WriteProject(project);      // the archive
//   auto again = ReadProject(*bytes);        // and back

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "archive/ds_string.h"
#include "platform/base/expected.h"
#include "show/slide_show.h"
#include "tools/pack/describe_show.h"
#include "tools/pack/describe_store.h"

namespace tl::pack {

// The header text of the projects that this program writes.
inline constexpr char16_t kProjectHeader[] = u"QLX v 4.0.0";

struct Project {
  Project();
  Project(Project&&) noexcept;
  Project& operator=(Project&&) noexcept;
  ~Project();

  ds_string header = kProjectHeader;
  std::unique_ptr<DS_SlideShow_Light> show;
  StoreDescription resources;
  // Bytes after the store's item, which readers ignore (reading only).
  std::uint64_t trailingBytes = 0;
};

// The description of a project: its header, the show's fields, and "resources".
template <class B>
void Describe(B& b, Project& project) {
  b.Field("header", project.header);
  Describe(b, *project.show);
  b.Object("resources", project.resources);
}

// Reads an archive with the classes' own readers. Refused, with a reason that
// names the offset: an archive whose data ends before the store's last table,
// or that names a class this program does not know.
Expected<Project> ReadProject(std::span<const std::uint8_t> bytes);

// The archive of `project`; refused when a value is too large for its form.
Expected<std::vector<std::uint8_t>> WriteProject(const Project& project);

}  // namespace tl::pack
