#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <system_error>

#include "platform/resources/mapped_file.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resource_module.h"
#include "platform/resources/resource_pack.h"
#include "show/load_project.h"
#include "tools/pack/commands.h"
#include "tools/pack/project.h"

namespace tl::pack {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes the parts to a new temporary file beside `path` with permission bits
// `mode`, and renames it over `path` only when all of it is on disk. Returns
// what went wrong, or an empty string.
std::string WriteAtomically(const fs::path& path, std::initializer_list<std::span<const std::uint8_t>> parts,
                            mode_t mode) {
  std::string pattern = path.string() + ".partial-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return std::strerror(errno);
  bool ok = true;
  for (const auto part : parts) ok = ok && WriteAll(fd, part);
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int writeError = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(pattern.c_str(), path.c_str()) == 0) return {};
  const int error = ok ? errno : writeError;
  ::unlink(pattern.c_str());
  return std::strerror(error);
}

}  // namespace

fs::path DefaultSaverPath() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::path() : self.parent_path()) / "tessaloom-saver";
}

int RunAttach(const fs::path& projectPath, const fs::path& output, const fs::path& saver, std::ostream& err) {
  const auto project = res::MappedFile::Open(projectPath);
  if (!project) {
    err << project.error() << "\n";
    return 1;
  }
  // Only a project that the saver can play is attached.
  if (const auto read = ReadProject(project->Bytes()); !read) {
    err << projectPath.string() << ": " << read.error() << "\n";
    return 1;
  } else if (read->show->slides.empty()) {
    err << projectPath.string() << ": the project holds no slide\n";
    return 1;
  }

  const auto program = res::MappedFile::Open(saver);
  if (!program) {
    err << program.error() << "\n";
    return 1;
  }
  struct stat status {};
  if (::stat(saver.c_str(), &status) != 0) {
    err << saver.string() << ": " << std::strerror(errno) << "\n";
    return 1;
  }

  // The saver's own resources, then the project in place of any it carried.
  res::PackWriter writer;
  if (const auto attached = res::AttachedPack(program->Bytes())) {
    const auto own = res::ResourcePack::Parse(*attached);
    if (!own) {
      err << saver.string() << ": " << own.error() << "\n";
      return 1;
    }
    writer.AddAll(*own);
  }
  writer.Add(res::DdsType(), kProjectResourceId,
             std::vector<std::uint8_t>(project->Bytes().begin(), project->Bytes().end()));

  const auto code = res::WithoutAttachedPack(program->Bytes());
  const auto pack = writer.Bytes();
  const auto trailer = res::AttachmentTrailer(code.size(), pack.size());
  const std::string failure = WriteAtomically(output, {code, pack, trailer}, status.st_mode & 07777);
  if (!failure.empty()) {
    err << output.string() << ": cannot be written: " << failure << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tl::pack
