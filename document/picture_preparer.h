#pragma once
// PicturePreparer: decodes the pictures that slides are about to show on a
// worker thread, into CPU memory, so that no frame waits for a decode. One
// preparer serves every screen of a process: a picture asked for by several
// screens at the same size is decoded once, and each screen uploads the shared
// pixels to its own device on the thread that draws.
//
//   PicturePreparer pictures;                              // before the players
//   auto picture = pictures.Prepare(link, size, bytes, turn); // returns at once
//   ... later frames: if (picture->Ready()) upload(picture->Result()), drop it
//
// A prepared picture lives as long as some screen holds it; once none does,
// its pixels are freed, and a decode that has not started by then is skipped.
// The worker ends when the preparer does: what is still queued then ends with
// an error instead of pixels.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "document/file_link.h"
#include "document/still_picture.h"
#include "platform/base/expected.h"
#include "platform/image/decoded_image.h"
#include "platform/image/exif_orientation.h"

namespace tl {

// One decode, shared by the screens that asked for it.
class PreparedPicture {
 public:
  explicit PreparedPicture(std::shared_future<Expected<DecodedImage>> result) : result_(std::move(result)) {}

  // Whether Result would return at once.
  bool Ready() const;
  // The pixels at the size asked for (or the picture's own size when smaller),
  // or why there are none; waits for the worker if it has not finished.
  const Expected<DecodedImage>& Result() const { return result_.get(); }

 private:
  std::shared_future<Expected<DecodedImage>> result_;
};

class PicturePreparer {
 public:
  PicturePreparer();
  PicturePreparer(const PicturePreparer&) = delete;
  PicturePreparer& operator=(const PicturePreparer&) = delete;
  ~PicturePreparer();

  // The picture of `link` decoded to at most `size` as shown: the one some
  // screen already holds, or a new decode of what `bytes` gives, turned as
  // `orientation` says, queued behind the others.
  std::shared_ptr<const PreparedPicture> Prepare(const FileLinkKey& link, ImageSize size, PictureBytes bytes,
                                                 ExifOrientation orientation = ExifOrientation::AsStored);

  // Screens note their back buffer's size; pictures are decoded for the largest.
  void NoteScreen(ImageSize screen);
  ImageSize LargestScreen() const;

  // How many decodes were queued, and how many prepared pictures some screen holds.
  std::size_t DecodesQueued() const;
  std::size_t PicturesHeld() const;

 private:
  struct Key {
    FileLinkKey link;
    std::uint32_t width;
    std::uint32_t height;
    auto operator<=>(const Key&) const = default;
  };
  struct Job {
    std::weak_ptr<const PreparedPicture> wanted;
    ImageSize size;
    PictureBytes bytes;
    ExifOrientation orientation;
    std::promise<Expected<DecodedImage>> result;
  };

  void Work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::map<Key, std::weak_ptr<const PreparedPicture>> held_;
  ImageSize largestScreen_;
  std::size_t decodesQueued_ = 0;
  bool stopping_ = false;
  // Last: it starts once everything it reads exists.
  std::thread worker_;
};

}  // namespace tl
