/*
 * Turns a project archive into a folder. It maps the file, parses it with ReadProject and makes
 * the output folder. A JsonWriteBinder then describes the project while DumpMedia receives each
 * embedded file's bytes, and last the description is written as project.json. Any failure prints a
 * message to err and returns 1; success returns 0.
 */
#include <system_error>

#include "archive/iof_writer.h"
#include "platform/base/diagnostic_text.h"
#include "platform/resources/mapped_file.h"
#include "tools/pack/commands.h"
#include "tools/pack/json_binder.h"
#include "tools/pack/project.h"

namespace tl::pack {

namespace fs = std::filesystem;

int RunDump(const fs::path& projectPath, const fs::path& folder, std::ostream& err) {
  const auto file = res::MappedFile::Open(projectPath);
  if (!file) {
    err << file.error() << "\n";
    return 1;
  }
  auto project = ReadProject(file->Bytes());
  if (!project) {
    err << projectPath.string() << ": " << project.error() << "\n";
    return 1;
  }
  if (project->trailingBytes > 0) {
    err << projectPath.string() << ": note: " << project->trailingBytes
        << " bytes after the resource store are ignored by readers and left out of the dump\n";
  }

  std::error_code error;
  // create_directories reports into error instead of throwing, and is_directory decides, so a
  // folder that already exists passes.
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder, error)) {
    err << folder.string() << ": cannot be made a folder\n";
    return 1;
  }
  // Every embedded file goes into the folder under a name made here (never a
  // stored path), then the description that names them.
  DumpMedia media(folder);
  Json json = Json::object();
  JsonWriteBinder binder(json, "", media);
  Describe(binder, *project);
  for (const std::string& problem : binder.Problems()) {
    err << projectPath.string() << ": " << DiagnosticText(problem, kDiagnosticLineCharacters) << "\n";
  }
  // Every binder problem is printed before returning, so one run names all objects without a
  // description form; project.json is then not written.
  if (!binder.Problems().empty()) return 1;
  if (media.Failure()) {
    err << *media.Failure() << "\n";
    return 1;
  }
  const std::string text = json.dump(2) + "\n";
  FileSink sink(folder / "project.json");
  sink.Put({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (!sink.Commit()) {
    err << (folder / "project.json").string() << ": cannot be written: " << sink.Failure() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tl::pack
