/*
 * Prepare looks up a live picture by link and asked size, or queues a job whose promise backs the
 * shared future of a new PreparedPicture; the map and the job keep only weak pointers, so holders
 * alone decide how long a picture lives. One worker thread takes jobs in queue order, skips those
 * no holder keeps, and decodes the rest with the lock released. The destructor stops the worker
 * and fails whatever is still queued.
 */
#include "document/picture_preparer.h"

#include <algorithm>
#include <chrono>

#include "platform/image/image_decode.h"

namespace tl {

namespace {

// The stored rows are decoded at the size with its sides traded when the turn
// trades them, so that the turned pixels have the size asked for.
Expected<DecodedImage> DecodeShown(std::span<const std::uint8_t> bytes, ImageSize shown, ExifOrientation orientation) {
  // With a quarter turn and a shown size of 600×800, the stored rows are decoded at most 800×600,
  // and turning them gives 600×800.
  const ImageSize stored = SwapsSides(orientation) ? ImageSize{shown.height, shown.width} : shown;
  auto decoded = DecodeImageAtMost(bytes, stored);
  // A failed decode, or one needing no turn, is returned as it is.
  if (!decoded || orientation == ExifOrientation::AsStored) return decoded;
  return Upright(*decoded, orientation);
}

Expected<DecodedImage> Decode(const PictureBytes& source, ImageSize shown, ExifOrientation orientation) {
  const auto bytes = source();
  // When the bytes cannot be had, their error becomes the result and no decode is tried.
  if (!bytes) return Error{bytes.error()};
  return DecodeShown(*bytes, shown, orientation);
}

}  // namespace

// A zero wait only polls, so a frame never blocks here.
bool PreparedPicture::Ready() const { return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

PicturePreparer::PicturePreparer() : worker_([this] { Work(); }) {}

PicturePreparer::~PicturePreparer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // The worker has joined, so the queue is read without the lock; each remaining promise gets an
  // error so that no Result waits forever.
  for (Job& job : queue_) job.result.set_value(Error{"the show ended before the picture was decoded"});
}

std::shared_ptr<const PreparedPicture> PicturePreparer::Prepare(const FileLinkKey& link, ImageSize size,
                                                                 PictureBytes bytes, ExifOrientation orientation) {
  const std::lock_guard lock(mutex_);
  // Dead entries are pruned on each call, so the map holds only pictures that were live at the
  // last Prepare.
  std::erase_if(held_, [](const auto& entry) { return entry.second.expired(); });
  const Key key{link, size.width, size.height};
  if (auto found = held_.find(key); found != held_.end()) {
    // The lock can still fail if the last holder let go just now; then a new decode is queued and
    // insert_or_assign replaces the entry.
    if (auto picture = found->second.lock()) return picture;
  }
  Job job{{}, size, std::move(bytes), orientation, {}};
  auto picture = std::make_shared<const PreparedPicture>(job.result.get_future().share());
  // Only a weak pointer goes into the job, so the queue does not keep the picture alive, and Work
  // can see that no holder is left.
  job.wanted = picture;
  held_.insert_or_assign(key, picture);
  queue_.push_back(std::move(job));
  // Counts every queued decode, including skipped ones; it is never lowered.
  ++decodesQueued_;
  wake_.notify_one();
  return picture;
}

void PicturePreparer::NoteScreen(ImageSize screen) {
  const std::lock_guard lock(mutex_);
  // Width and height are kept apart, so 1920×1080 and 1080×1920 give 1920×1920.
  largestScreen_.width = std::max(largestScreen_.width, screen.width);
  largestScreen_.height = std::max(largestScreen_.height, screen.height);
}

ImageSize PicturePreparer::LargestScreen() const {
  const std::lock_guard lock(mutex_);
  return largestScreen_;
}

std::size_t PicturePreparer::DecodesQueued() const {
  const std::lock_guard lock(mutex_);
  return decodesQueued_;
}

std::size_t PicturePreparer::PicturesHeld() const {
  const std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(held_.begin(), held_.end(), [](const auto& entry) { return !entry.second.expired(); }));
}

void PicturePreparer::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    // The predicate covers spurious wake-ups; stopping wins over a non-empty queue, leaving its
    // jobs to the destructor.
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    if (job.wanted.expired()) {
      // No screen wants it any more (its slide went by): nothing waits for the result.
      job.result.set_value(Error{"no longer wanted"});
      continue;
    }
    // The job is local now, so decoding without the lock lets Prepare and the counters go on
    // meanwhile.
    lock.unlock();
    job.result.set_value(Decode(job.bytes, job.size, job.orientation));
    lock.lock();
  }
}

}  // namespace tl
