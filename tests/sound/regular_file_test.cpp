// Reading a file named by a project: only regular files (links followed), up
// to a limit, and nothing that could block (a FIFO, a device) is ever read.

#include "sound/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The folder name carries the process id, so test processes running at once do not share a folder;
// TearDown removes it with everything in it.
class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tl-regular-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const std::string& content) {
    const fs::path path = folder_ / name;
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  fs::path folder_;
};

TEST_F(RegularFileTest, ReadsRegularFilesAndWhatLinksPointTo) {
  const fs::path plain = Write("plain.wav", "RIFF and more");
  const fs::path empty = Write("empty.wav", "");
  fs::create_symlink(plain, folder_ / "link.wav");
  // A link to a link shows that links are followed through more than one step.
  fs::create_symlink(folder_ / "link.wav", folder_ / "link-to-link.wav");
  const struct {
    fs::path path;
    std::string content;
  } cases[] = {
      {plain, "RIFF and more"},
      {empty, ""},
      {folder_ / "link.wav", "RIFF and more"},
      {folder_ / "link-to-link.wav", "RIFF and more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The limit of 1024 is larger than every content here, so only the file type decides.
    const auto read = ReadRegularFile(c.path, 1024);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(std::string(read->begin(), read->end()), c.content);
  }
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileSayingWhatItIs) {
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder");
  // A link to a device is refused like the device itself, because the file it leads to is the one
  // checked.
  fs::create_symlink("/dev/zero", folder_ / "zero.wav");
  fs::create_symlink(folder_ / "nowhere", folder_ / "dangling.wav");
  // Binding a Unix socket creates a socket file at its path in the folder.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder_ / "socket").string();
  // sun_path has a fixed size, and the path plus its terminating null must fit, hence strictly
  // less.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const struct {
    fs::path path;
    std::string why;
  } cases[] = {
      {folder_ / "fifo", "a FIFO"},
      {"/dev/zero", "a character device"},
      {folder_ / "zero.wav", "a character device"},
      {folder_ / "folder", "a folder"},
      {folder_ / "socket", "a socket"},
      {folder_ / "missing.wav", "cannot be found"},
      {folder_ / "dangling.wav", "cannot be found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto read = ReadRegularFile(c.path, 1024);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find(c.why), std::string::npos) << read.error();
  }
  ::close(listener);
}

// Opened for reading, a FIFO would wait for a writer. Should the reader ever
// wait, a writer comes after a generous while, so the test fails instead of
// hanging.
TEST_F(RegularFileTest, AFifoIsNeverWaitedOn) {
  const fs::path fifo = folder_ / "music.ogg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::atomic<bool> rescued{false};
  // If the read has not returned after 20 seconds, a non-blocking open for writing succeeds only
  // while a reader holds the FIFO open; that releases a reader waiting in open and records that it
  // waited.
  std::thread rescuer([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The read has returned, so no writer is opened.
    if (done) return;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
      rescued = true;
      ::close(writer);
    }
  });
  const auto read = ReadRegularFile(fifo, 1024);
  // Set before the join, so the rescuer ends its polling within about 10 ms.
  done = true;
  rescuer.join();
  EXPECT_FALSE(rescued) << "the read waited for a writer";
  EXPECT_FALSE(read);
}

TEST_F(RegularFileTest, RefusesFilesBeyondTheLimit) {
  // The file is exactly 5000 bytes: a limit of 5000 passes and 4999 is refused, so the limit
  // itself is allowed.
  const fs::path file = Write("long.wav", std::string(5000, 'x'));
  EXPECT_TRUE(ReadRegularFile(file, 5000));
  const auto over = ReadRegularFile(file, 4999);
  ASSERT_FALSE(over);
  EXPECT_NE(over.error().find("larger than 4999 bytes"), std::string::npos) << over.error();
}

TEST_F(RegularFileTest, TheStartOfAFileIsItsFirstBytesWithTheSameChecks) {
  const fs::path file = Write("photo.jpg", "0123456789");
  const struct {
    std::size_t count;
    std::string expected;
  } cases[] = {{4, "0123"}, {10, "0123456789"}, {64, "0123456789"}, {0, ""}};
  for (const auto& c : cases) {
    const auto start = ReadRegularFileStart(file, c.count);
    ASSERT_TRUE(start) << start.error();
    EXPECT_EQ(std::string(start->begin(), start->end()), c.expected) << c.count;
  }
  // The start of a file is refused for the same kinds of path as a whole read.
  EXPECT_FALSE(ReadRegularFileStart(folder_, 4)) << "a folder";
  EXPECT_FALSE(ReadRegularFileStart(folder_ / "missing.jpg", 4));
}

}  // namespace
}  // namespace tl::test
