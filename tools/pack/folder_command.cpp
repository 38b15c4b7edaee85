// tessaloom-pack folder: the show the saver plays of a folder's photos, as a
// project archive: one slide a picture, the folder show's defaults, every
// picture embedded. A photo whose EXIF data turns it is embedded turned (as a
// PNG), since a project's pictures are shown as stored.

#include <string>

#include "archive/iof_writer.h"
#include "platform/base/diagnostic_text.h"
#include "platform/image/exif_orientation.h"
#include "platform/image/image_decode.h"
#include "platform/image/png_encode.h"
#include "show/folder_show.h"
#include "sound/regular_file.h"
#include "tools/pack/commands.h"
#include "tools/pack/project.h"

namespace tl::pack {

namespace fs = std::filesystem;

namespace {

// The bytes to embed for the picture file `bytes`: as they are, or upright.
Expected<std::vector<std::uint8_t>> EmbeddedPicture(std::vector<std::uint8_t> bytes) {
  const auto image = DecodeImage(bytes, {.maxFrames = 1});
  if (!image) return Error{image.error()};
  const ExifOrientation orientation = JpegExifOrientation(bytes);
  if (orientation == ExifOrientation::AsStored) return bytes;
  return EncodePng(Upright(*image, orientation));
}

}  // namespace

int RunFolder(const fs::path& folder, const fs::path& output, std::ostream& err) {
  const auto say = [&](const std::string& line) { err << DiagnosticText(line, kDiagnosticLineCharacters) << "\n"; };
  FolderShowSettings settings;
  settings.folder = folder;
  const FolderListing found = FindFolderPictures(settings, 0, [&](const std::string& line) {
    say(folder.string() + ": " + line);
  });
  if (!found.folderFound) {
    say(folder.string() + ": not a folder that can be read");
    return 1;
  }

  Project project;
  std::vector<FileLinkKey> links;
  for (const fs::path& picture : found.pictures) {
    auto bytes = ReadRegularFile(picture, DS_DocResManager::kMaxDiskPictureBytes);
    auto embedded = bytes ? EmbeddedPicture(std::move(*bytes)) : Expected<std::vector<std::uint8_t>>(Error{bytes.error()});
    if (!embedded) {
      say(folder.string() + ": skipped \"" + picture.string() + "\": " + embedded.error());
      continue;
    }
    // The link a description's {"file": ...} would get: the file name and a count from 1.
    const ds_string name = FromUtf8(picture.filename().string());
    const FileLinkKey link{name, static_cast<std::int64_t>(links.size()) + 1};
    EmbeddedFile record;
    record.name = name;
    record.bytes = std::move(*embedded);
    project.resources.tables.pictures.push_back({link, {std::move(record)}});
    links.push_back(link);
  }
  if (links.empty()) {
    say(folder.string() + ": holds no picture to show (JPEG, PNG, GIF, BMP, TGA or DDS)");
    return 1;
  }
  project.show = FolderSlides(links, settings);

  const auto archive = WriteProject(project);
  if (!archive) {
    say(output.string() + ": " + archive.error());
    return 1;
  }
  FileSink sink(output);
  sink.Put(*archive);
  if (!sink.Commit()) {
    say(output.string() + ": cannot be written: " + sink.Failure());
    return 1;
  }
  return 0;
}

}  // namespace tl::pack
