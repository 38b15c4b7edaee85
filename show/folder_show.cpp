/*
 * Finds the pictures of a folder and turns them into a slide show built in memory.
 * FindFolderPictures walks the folder, and its subfolders when asked. It keeps files whose
 * extension and first bytes both look like a supported picture, reports each file it skips through
 * `report`, and orders the list by name or by a seeded shuffle. BuildFolderShow numbers the paths
 * as links, FolderSlides makes one slide and one 2D scene per link, and the resource store is set
 * to read disk pictures upright.
 */
#include "show/folder_show.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <system_error>

#include "archive/ds_string.h"
#include "platform/base/diagnostic_text.h"
#include "platform/image/image_decode.h"
#include "scenes/ds_2d_light.h"
#include "show/slide_container.h"
#include "show/slide_show.h"
#include "sound/regular_file.h"

namespace tl {
namespace {

namespace fs = std::filesystem;

// Enough for every signature, the TGA header the longest.
constexpr std::size_t kSniffBytes = 32;

// The extension is compared lowercased, so "IMG.JPG" and "img.jpg" both pass; a name without an
// extension gives an empty string and fails.
bool HasPictureExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* known : {".jpg", ".jpeg", ".jpe", ".png", ".gif", ".bmp", ".tga", ".dds"}) {
    if (extension == known) return true;
  }
  return false;
}

// Takes the text by value and lowers it in place; each char goes through unsigned char because
// tolower of a negative value is undefined.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Why the file cannot be a picture of the show, or nothing when it can.
std::optional<std::string> Unplayable(const fs::path& path) {
  const std::string name = path.string();
  // Links carry names as UTF-16: a name that does not survive the trip names no file.
  if (ToUtf8(FromUtf8(name)) != name) return "its name is not UTF-8 text";
  // Reads at most kSniffBytes from the start of the file; the reader's failure text becomes the
  // reason in the skip line.
  const auto start = ReadRegularFileStart(path, kSniffBytes);
  if (!start) return start.error();
  // The extension only brought the file this far; the signature decides, so a text file renamed to
  // ".jpg" is skipped with this reason.
  if (!SniffImageFileType(*start)) return "not a JPEG, PNG, GIF, BMP, TGA or DDS picture";
  return std::nullopt;
}

// One loop serves both iterator kinds; a default-constructed iterator is the end, and one that
// failed to open already equals it. An error while stepping ends the walk quietly and keeps what
// was found. Folders and files without a picture extension pass without a line; only files that
// look like pictures but fail the check are reported.
template <class Iterator>
void Collect(Iterator walk, const FolderShowSettings& settings, FolderListing& listing,
             const std::function<void(const std::string&)>& report) {
  std::error_code error;
  for (; walk != Iterator(); walk.increment(error)) {
    if (error) break;
    const fs::path& path = walk->path();
    std::error_code kind;
    // `kind` absorbs a failed status query, and such an entry counts as not a folder, so it goes
    // on to the extension check.
    if (walk->is_directory(kind) || !HasPictureExtension(path)) continue;
    if (const auto why = Unplayable(path)) {
      report("skipped \"" + DiagnosticText(path.string()) + "\": " + *why);
      continue;
    }
    // The limit is checked only after a picture passes, so the line is reported only when a
    // 10001st valid picture exists; exactly kMaxFolderPictures pictures give no line.
    if (listing.pictures.size() == kMaxFolderPictures) {
      report("the folder \"" + DiagnosticText(settings.folder.string()) + "\" holds more than " +
             std::to_string(kMaxFolderPictures) + " pictures; the show takes the first it finds");
      break;
    }
    listing.pictures.push_back(path);
  }
}

}  // namespace

// A missing folder, or one whose status cannot be read, returns with folderFound false and no
// pictures, which the caller tells apart from an empty folder.
FolderListing FindFolderPictures(const FolderShowSettings& settings, std::uint32_t shuffleSeed,
                                 const std::function<void(const std::string&)>& report) {
  FolderListing listing;
  std::error_code error;
  if (!fs::is_directory(settings.folder, error)) return listing;
  listing.folderFound = true;
  constexpr auto options = fs::directory_options::skip_permission_denied;
  if (settings.includeSubfolders) {
    Collect(fs::recursive_directory_iterator(settings.folder, options, error), settings, listing, report);
  } else {
    Collect(fs::directory_iterator(settings.folder, options, error), settings, listing, report);
  }
  // Shuffling starts from sorted paths, so the directory's own listing order plays no part.
  // std::shuffle's steps belong to the library, so equal seeds give equal orders with the same
  // standard library.
  if (settings.order == PictureOrder::Shuffled) {
    std::sort(listing.pictures.begin(), listing.pictures.end());  // the same seed, the same order
    std::mt19937 random(shuffleSeed);
    std::shuffle(listing.pictures.begin(), listing.pictures.end(), random);
  } else {
    // Paths are compared case-folded, with the exact string as the tiebreak: "a.jpg" and "A.jpg"
    // both come before "b.jpg", and "A.jpg" comes first of the two because 'A' < 'a'.
    std::stable_sort(listing.pictures.begin(), listing.pictures.end(), [](const fs::path& a, const fs::path& b) {
      const std::string la = Lowered(a.string());
      const std::string lb = Lowered(b.string());
      return la != lb ? la < lb : a.string() < b.string();
    });
  }
  return listing;
}

// Links are numbered from 1, so picture index 0 gets key 1. The path goes to the link's UTF-16
// form, and Unplayable has already refused names that do not survive that trip.
FileLinkKey FolderPictureLink(const fs::path& picture, std::size_t index) {
  return FileLinkKey{FromUtf8(picture.string()), static_cast<std::int64_t>(index) + 1};
}

std::unique_ptr<DS_SlideShow_Light> FolderSlides(const std::vector<FileLinkKey>& links,
                                                 const FolderShowSettings& settings) {
  const std::uint32_t fade = std::min(settings.fadeSeconds, kMaxPictureSeconds);
  // Both values are capped at an hour. The showing time is at least one second, while a fade may
  // be 0. For example, 10 seconds with 1-second fades stores showSeconds 8; 4 seconds with
  // 3-second fades stores 0, and that slide lasts 6 seconds.
  const std::uint32_t seconds = std::clamp<std::uint32_t>(settings.secondsPerPicture, 1, kMaxPictureSeconds);
  auto show = std::make_unique<DS_SlideShow_Light>();
  for (const FileLinkKey& link : links) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->fadeInSeconds.StoreRaw(fade);
    slide->fadeOutSeconds.StoreRaw(fade);
    // The fades are part of a picture's time; fades longer than it lengthen it.
    slide->showSeconds.StoreRaw(seconds > 2 * fade ? seconds - 2 * fade : 0);
    // The slide's name is the file name alone, taken from the link's path after it is turned back
    // to UTF-8.
    slide->name.StoreRaw(FromUtf8(fs::path(ToUtf8(link.path)).filename().string()));
    auto scene = std::make_shared<DS_2D_Light>();
    scene->PictureLink().StoreRaw(link);
    DSM_Camera& camera = scene->Camera();
    // Motion is stored as 1 or 0; the zoom is kFolderCameraZoom (110) while the camera drifts and
    // 100 otherwise.
    camera.motion.StoreRaw(settings.cameraMotion ? 1 : 0);
    camera.zoom.SetValue(settings.cameraMotion ? kFolderCameraZoom : 100);
    slide->scene = std::move(scene);
    show->slides.push_back(std::move(slide));
  }
  return show;
}

// Links are made in the order of `pictures`, so link i+1 names pictures[i]. The store is built
// from the device and modules alone, with no archive read, and is set to read disk pictures
// upright.
LoadedProject BuildFolderShow(const std::vector<fs::path>& pictures, const FolderShowSettings& settings,
                              DocResDevice& device, ModuleSource modules, DS_DocResManager::Diagnostic diagnostic) {
  std::vector<FileLinkKey> links;
  for (std::size_t i = 0; i < pictures.size(); ++i) links.push_back(FolderPictureLink(pictures[i], i));
  LoadedProject project;
  project.show = FolderSlides(links, settings);
  project.resources = std::make_unique<DS_DocResManager>(device, std::move(modules), std::move(diagnostic));
  project.resources->SetDiskPictures(DS_DocResManager::DiskPictures::ReadUpright);
  return project;
}

}  // namespace tl
