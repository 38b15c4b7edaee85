#pragma once
// A show of the photos in a folder, built in memory at every start: one slide
// a picture, each a 2D scene whose picture link names the file, played by the
// same slide show (fades, camera drift) as a project. Its store reads each
// picture from the disk when the slide's scene asks for it, turned upright by
// its EXIF orientation, so nothing is read for a slide before it is prepared.
//
//   FolderListing found = FindFolderPictures(settings, seed, report);
//   if (!found.folderFound) ...; if (found.pictures.empty()) ...;
//   LoadedProject show = BuildFolderShow(found.pictures, settings, device, modules);
//
// The folder is the user's: every file in it is untrusted. Only regular files
// whose name ends in a picture extension are taken; those whose first bytes
// are no picture we decode are skipped, each with one line; at most
// kMaxFolderPictures are taken; folders are walked without following links
// to folders, so a loop of links cannot hold the start.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/file_link.h"
#include "show/load_project.h"

namespace tl {

class DS_SlideShow_Light;

enum class PictureOrder : std::uint32_t { ByName = 0, Shuffled = 1 };

struct FolderShowSettings {
  std::filesystem::path folder;
  std::uint32_t secondsPerPicture = 10;  // from the start of its fade-in to the end of its fade-out
  std::uint32_t fadeSeconds = 1;         // each way
  bool cameraMotion = true;
  PictureOrder order = PictureOrder::ByName;
  bool includeSubfolders = false;
};

// The longest a picture may be set to show, and the longest fade: an hour.
inline constexpr std::uint32_t kMaxPictureSeconds = 3600;
inline constexpr std::size_t kMaxFolderPictures = 10000;
// The camera's zoom (percent) while it drifts: close to the whole photo.
inline constexpr std::uint32_t kFolderCameraZoom = 110;

struct FolderListing {
  bool folderFound = false;
  std::vector<std::filesystem::path> pictures;  // in playing order
};

// The pictures of `settings.folder` in the order asked for (by name: by their
// paths under the folder, letters compared without case; shuffled: by
// `shuffleSeed`). `report` gets one line per picture skipped.
FolderListing FindFolderPictures(const FolderShowSettings& settings, std::uint32_t shuffleSeed,
                                 const std::function<void(const std::string&)>& report);

// One slide per link, in order: fades and showing time from `settings`, the
// scene showing the link's picture under a drifting camera (or a still one).
std::unique_ptr<DS_SlideShow_Light> FolderSlides(const std::vector<FileLinkKey>& links,
                                                 const FolderShowSettings& settings);

// The link under which a folder show names picture number `index` (from 0).
FileLinkKey FolderPictureLink(const std::filesystem::path& picture, std::size_t index);

// The show of `pictures` (at least one) with a store that reads them from the
// disk when asked.
LoadedProject BuildFolderShow(const std::vector<std::filesystem::path>& pictures, const FolderShowSettings& settings,
                              DocResDevice& device, ModuleSource modules, DS_DocResManager::Diagnostic diagnostic = {});

}  // namespace tl
