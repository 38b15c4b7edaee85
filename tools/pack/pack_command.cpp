/*
 * Turns a JSON description of a project into archive bytes, or into a list of errors.
 * PackDescription reads the file under a size cap and parses it, refusing repeated field names. It
 * binds the result into a Project through Describe with a read binder, then runs whole-project
 * checks. Errors collect in PackInput, and any error drops the archive. After writing, the archive
 * is read back and both projects are described again and compared, so a value the archive form
 * cannot carry is reported at its path. RunPack prints the errors, commits the bytes through a
 * FileSink and returns 0 or 1.
 */
#include <fstream>
#include <iterator>
#include <set>

#include "archive/iof_writer.h"
#include "tools/pack/commands.h"
#include "tools/pack/json_binder.h"
#include "tools/pack/json_diff.h"
#include "sound/regular_file.h"
#include "tools/pack/project.h"

namespace tl::pack {

namespace {

namespace fs = std::filesystem;

// Far more than any description; a larger file is refused before it is read.
constexpr std::size_t kMaxDescriptionBytes = std::size_t{64} << 20;

// Parses the description, JSON with comments. Field names given twice are
// errors (a parser would silently keep one of the values).
std::optional<Json> ParseDescription(const std::string& text, PackInput& input) {
  // A stack of the names seen so far, one set per open object, pushed and popped with the nesting.
  // The same name in a sibling or nested object is therefore not a repeat.
  std::vector<std::set<std::string>> objects;
  std::set<std::string> duplicates;
  const auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) objects.emplace_back();
    if (event == Json::parse_event_t::object_end && !objects.empty()) objects.pop_back();
    // A false second from insert means the name is already in the innermost open object. Because
    // duplicates is a set, a name repeated in several places is reported once.
    if (event == Json::parse_event_t::key && !objects.empty() &&
        !objects.back().insert(parsed.get<std::string>()).second) {
      duplicates.insert(parsed.get<std::string>());
    }
    // Returning true keeps every value, so the callback only observes the parse.
    return true;
  };
  try {
    // The two trues make parse errors throw and let comments through.
    Json json = Json::parse(text, callback, true, true);
    for (const std::string& name : duplicates)
      input.Error("", "the field name \"" + name + "\" is given twice in one object");
    if (!duplicates.empty()) return std::nullopt;
    return json;
  } catch (const Json::parse_error& error) {
    std::string message = error.what();
    // Without the library's prefix "[json.exception.parse_error.101] ".
    if (const std::size_t cut = message.find("] "); cut != std::string::npos) message.erase(0, cut + 2);
    input.Error("", "not valid JSON: " + message);
    return std::nullopt;
  }
}

// Checks what the binders cannot see field by field; fills in a scene for a
// slide that names none.
void CheckProject(Project& project, PackInput& input) {
  if (project.show->slides.empty()) input.Error("slides", "a project needs at least one slide");
  for (const auto& slide : project.show->slides) {
    // A slide without a scene gets a default 2D scene before writing, so the project and its
    // read-back copy are compared with the same scene.
    if (!slide->scene) slide->scene = std::make_shared<DS_2D_Light>();
  }
  const std::uint32_t version = project.resources.version;
  const StoredTables& tables = project.resources.tables;
  // Which tables a store version can hold: other files need version 2 or later, and GUID pictures
  // need version 3.
  if (version == 1 && !tables.otherFiles.empty()) {
    input.Error("resources.otherFiles", "version 1 of the store has no table of other files (use version 3)");
  }
  if ((version == 1 || version == 2) && !tables.guidPictures.empty()) {
    input.Error("resources.guidPictures", "versions 1 and 2 of the store have no GUID pictures (use version 3)");
  }
}

Json Described(Project& project) {
  DigestMedia media;
  Json json = Json::object();
  JsonWriteBinder binder(json, "", media);
  Describe(binder, project);
  return json;
}

}  // namespace

PackOutcome PackDescription(const fs::path& description) {
  PackOutcome outcome;
  PackInput input(description);
  // Every return goes through this, so the archive is kept only when no error at all was recorded.
  const auto finish = [&]() -> PackOutcome& {
    outcome.errors = input.Errors();
    if (!outcome.errors.empty()) outcome.archive.reset();
    return outcome;
  };

  std::error_code error;
  // With the error_code form, a path that cannot be examined falls through to the read, which
  // reports the problem.
  if (fs::is_directory(description, error)) {
    input.Error("", "a folder, not a description (a show of a folder's pictures: tessaloom-pack folder " +
                        description.string() + " -o PROJECT)");
    return finish();
  }
  const auto bytes = ReadRegularFile(description, kMaxDescriptionBytes);
  if (!bytes) {
    input.Error("", "the description cannot be read: " + bytes.error());
    return finish();
  }
  const std::string text(bytes->begin(), bytes->end());
  const auto json = ParseDescription(text, input);
  if (!json) return finish();
  if (!json->is_object()) {
    input.Error("", "wrong type: expected an object, got " + TypeName(*json));
    return finish();
  }

  Project project;
  JsonReadBinder root(*json, "", input);
  Describe(root, project);
  // Binding, link resolution and whole-project checks run in this order. Any error from them stops
  // the run before anything is written.
  root.Finish();
  input.FinishLinks(project.resources.tables);
  CheckProject(project, input);
  if (!input.Errors().empty()) return finish();

  auto archive = WriteProject(project);
  if (!archive) {
    input.Error("", archive.error());
    return finish();
  }
  // What the archive holds must be what was described.
  auto again = ReadProject(*archive);
  if (!again) {
    input.Error("", "the archive written does not read back: " + again.error());
    return finish();
  }
  // Both sides go through the same write binder, so any field changed by the round trip shows up
  // as the first differing path.
  if (auto difference = FirstDifference(Described(project), Described(*again))) {
    input.Error(difference->path, "the archive form cannot carry this value: " + difference->here +
                                      " is read back as " + difference->there);
    return finish();
  }
  outcome.archive = std::move(*archive);
  return finish();
}

int RunPack(const fs::path& description, const fs::path& output, std::ostream& err) {
  const PackOutcome outcome = PackDescription(description);
  for (const std::string& error : outcome.errors) err << error << "\n";
  // No archive means errors were recorded; nothing is written and the result is 1.
  if (!outcome.archive) return 1;
  FileSink sink(output);
  sink.Put(*outcome.archive);
  if (!sink.Commit()) {
    err << output.string() << ": cannot be written: " << sink.Failure() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tl::pack
