/*
 * Converts between a Project and its archive bytes. ReadProject reads the header string, the
 * show's item and the store's item in that order, and stops at the first reader fault with a
 * message naming the part. It counts any bytes left after the store rather than refusing them.
 * WriteProject writes the same sequence into memory, with the show writing its own item header,
 * and checks the writer once at the end.
 */
#include "tools/pack/project.h"

#include <string>

#include "archive/iof_reader.h"
#include "archive/iof_writer.h"
#include "archive/resource_buffer.h"
#include "show/project_classes.h"

namespace tl::pack {

Project::Project() : show(std::make_unique<DS_SlideShow_Light>()) {}
Project::Project(Project&&) noexcept = default;
Project& Project::operator=(Project&&) noexcept = default;
Project::~Project() = default;

Expected<Project> ReadProject(std::span<const std::uint8_t> bytes) {
  RegisterProjectClasses();
  ResourceBuffer buffer(bytes);
  Project project;
  // The default header text is cleared before the archive's own header is read into it.
  project.header.clear();
  if (!buffer.ReadString(project.header)) return Error{"not a project: the header text is cut short"};
  // The description shows the archive as it is, NaN and infinities included.
  DS_IOF_R<ResourceBuffer> reader(buffer, NonFiniteFloats::Exact);

  const ItemHeader showHeader = ReadItemHeader(reader);
  project.show->ReadItem(reader, showHeader.version);
  if (const auto fault = reader.Fault()) return Error{"the slide show cannot be read: " + DescribeFault(*fault)};

  const ItemHeader storeHeader = ReadItemHeader(reader);
  // The store's item version decides which tables ReadTables expects. It is kept so that writing
  // the project back uses the same version.
  project.resources.version = storeHeader.version;
  project.resources.tables = DS_DocResManager::ReadTables(reader, storeHeader.version);
  if (const auto fault = reader.Fault()) {
    return Error{"the resource store cannot be read: " + DescribeFault(*fault)};
  }
  project.trailingBytes = buffer.Remaining();
  return project;
}

Expected<std::vector<std::uint8_t>> WriteProject(const Project& project) {
  MemorySink sink;
  DS_IOF_W writer(sink);
  writer.WriteString(project.header);
  project.show->Write(writer);
  WriteItemHeader(writer, DS_DocResManager::kClassName, project.resources.version);
  DS_DocResManager::WriteTables(writer, project.resources.tables, project.resources.version);
  // Only checked here, after everything is written, so one failure anywhere refuses the whole
  // archive.
  if (!writer.Ok()) return Error{"a value is too large for the archive (a string or file of 4 GiB or more)"};
  return sink.Take();
}

}  // namespace tl::pack
