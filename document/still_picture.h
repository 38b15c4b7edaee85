#pragma once
// A still picture that a scene may have decoded apart from the resource store
// (picture_preparer.h): what the layout needs at once, its size, and how the
// worker gets and turns its pixels later. Whether the bytes are embedded in
// the project or read from the disk is the store's business, not the scene's.

#include <functional>

#include "archive/shared_bytes.h"
#include "platform/base/expected.h"
#include "platform/image/decoded_image.h"
#include "platform/image/exif_orientation.h"

namespace tl {

// Where a still picture's file bytes come from: called on the worker thread,
// so it must own (or itself read) what it hands back. The bytes are shared,
// not copied: an embedded picture stays held by its record as well.
using PictureBytes = std::function<Expected<SharedBytes>()>;

struct StillPicture {
  // As shown: the size the file's header gives, turned by the orientation.
  ImageSize size;
  // How the decoded rows are turned for showing.
  ExifOrientation orientation = ExifOrientation::AsStored;
  PictureBytes bytes;
};

}  // namespace tl
