// tessaloom-respack: builds resource packs and attaches them to executables.
//
//   tessaloom-respack build OUTPUT MANIFEST... [--base DIR]... [--depfile FILE]
//       a pack file (a stock module such as "shelfpack.dll") from manifests
//   tessaloom-respack attach EXECUTABLE OUTPUT (--manifest FILE | --pack FILE)... [--base DIR]...
//                           [--depfile FILE]
//       a copy of EXECUTABLE whose attached resources are its own plus the new
//       ones (a new resource replaces one of the same type and id); OUTPUT may
//       be EXECUTABLE itself
//   tessaloom-respack list FILE
//       the resources of a pack or of an executable
//
// Relative files of a manifest are looked up in the --base folders in order,
// then in the manifest's own folder. Outputs appear under their name only when
// complete.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/mapped_file.h"
#include "platform/resources/pack_writer.h"
#include "platform/resources/resource_module.h"
#include "platform/resources/resource_pack.h"
#include "tools/respack/manifest.h"

namespace tl::respack {
namespace {

namespace fs = std::filesystem;

int Usage() {
  std::fputs(
      "usage: tessaloom-respack build OUTPUT MANIFEST... [--base DIR]... [--depfile FILE]\n"
      "       tessaloom-respack attach EXECUTABLE OUTPUT (--manifest FILE | --pack FILE)... [--base DIR]...\n"
      "                               [--depfile FILE]\n"
      "       tessaloom-respack list FILE\n",
      stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tessaloom-respack: %s\n", message.c_str());
  return 1;
}

struct Options {
  std::vector<fs::path> positional;
  std::vector<fs::path> manifests;
  std::vector<fs::path> packs;
  std::vector<fs::path> bases;
  fs::path depfile;
};

std::optional<Options> ParseOptions(std::span<char*> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value = [&]() -> const char* { return i + 1 < args.size() ? args[++i] : nullptr; };
    const char* next = nullptr;
    if (arg == "--base") {
      if (!(next = value())) return std::nullopt;
      options.bases.emplace_back(next);
    } else if (arg == "--manifest") {
      if (!(next = value())) return std::nullopt;
      options.manifests.emplace_back(next);
    } else if (arg == "--pack") {
      if (!(next = value())) return std::nullopt;
      options.packs.emplace_back(next);
    } else if (arg == "--depfile") {
      if (!(next = value())) return std::nullopt;
      options.depfile = next;
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      options.positional.emplace_back(std::string(arg));
    }
  }
  return options;
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Why writing failed: the step and the system's reason.
std::string Reason(const std::string& step, int error) { return step + ": " + std::strerror(error); }

// Writes the parts one after another to a temporary file beside `path` and
// renames it over `path`; `path` keeps what it had when anything fails, and
// the result says why. Nothing: written.
std::optional<std::string> WriteAtomically(const fs::path& path,
                                           std::initializer_list<std::span<const std::uint8_t>> parts,
                                           bool executable) {
  const fs::path temporary = path.string() + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    const fs::path folder = temporary.parent_path();
    return Reason("no file can be made in " + (folder.empty() ? std::string(".") : folder.string()), errno);
  }
  std::optional<std::string> failure;
  for (const auto part : parts) {
    if (!failure && std::fwrite(part.data(), 1, part.size(), file) != part.size()) {
      failure = Reason("writing failed", errno);
    }
  }
  if (std::fclose(file) != 0 && !failure) failure = Reason("writing failed", errno);
  if (!failure && executable && ::chmod(temporary.c_str(), 0755) != 0) {
    failure = Reason("it cannot be made executable", errno);
  }
  std::error_code error;
  if (!failure) {
    fs::rename(temporary, path, error);
    if (error) failure = "the written file cannot take its place: " + error.message();
  }
  if (failure) fs::remove(temporary, error);
  return failure;
}

// A Makefile rule naming every input, for the build's dependency scanning;
// nothing when written, else why not.
std::optional<std::string> WriteDepfile(const fs::path& depfile, const fs::path& output,
                                        const std::vector<fs::path>& inputs) {
  const auto escaped = [](const fs::path& path) {
    std::string out;
    for (const char c : fs::absolute(path).string()) {
      if (c == ' ' || c == '#') out.push_back('\\');
      if (c == '$') out.push_back('$');
      out.push_back(c);
    }
    return out;
  };
  std::string rule = escaped(output) + ":";
  for (const auto& input : inputs) rule += " \\\n  " + escaped(input);
  rule += "\n";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(rule.data()), rule.size());
  return WriteAtomically(depfile, {bytes}, false);
}

// Adds the manifests' and packs' resources to `writer`.
int Collect(const Options& options, const std::vector<fs::path>& manifests, res::PackWriter& writer,
            std::vector<fs::path>& inputs) {
  for (const auto& manifestPath : manifests) {
    const auto text = ReadText(manifestPath);
    if (!text) return Fail(manifestPath.string() + ": cannot be read");
    inputs.push_back(manifestPath);
    const auto lines = ParseManifest(*text);
    if (!lines) return Fail(manifestPath.string() + ": " + lines.error());
    auto bases = options.bases;
    bases.push_back(manifestPath.parent_path().empty() ? fs::path(".") : manifestPath.parent_path());
    const auto added = AddManifest(*lines, bases, writer, inputs);
    if (!added) return Fail(manifestPath.string() + ": " + added.error());
  }
  for (const auto& packPath : options.packs) {
    auto module = res::ResourceModule::OpenPack(packPath);
    if (!module) return Fail(module.error());
    inputs.push_back(packPath);
    writer.AddAll((*module)->Pack());
  }
  return 0;
}

int Build(const Options& options) {
  if (options.positional.size() < 2 || !options.packs.empty()) return Usage();
  const fs::path output = options.positional[0];
  const std::vector<fs::path> manifests(options.positional.begin() + 1, options.positional.end());
  res::PackWriter writer;
  std::vector<fs::path> inputs;
  if (const int failed = Collect(options, manifests, writer, inputs)) return failed;
  const auto bytes = writer.Bytes();
  if (const auto failure = WriteAtomically(output, {bytes}, false)) {
    return Fail(output.string() + ": cannot be written: " + *failure);
  }
  if (options.depfile.empty()) return 0;
  if (const auto failure = WriteDepfile(options.depfile, output, inputs)) {
    return Fail(options.depfile.string() + ": cannot be written: " + *failure);
  }
  return 0;
}

int Attach(const Options& options) {
  if (options.positional.size() != 2 || (options.manifests.empty() && options.packs.empty())) return Usage();
  const fs::path executable = options.positional[0];
  const fs::path output = options.positional[1];
  auto file = res::MappedFile::Open(executable);
  if (!file) return Fail(file.error());

  res::PackWriter writer;
  if (const auto attached = res::AttachedPack(file->Bytes())) {
    const auto own = res::ResourcePack::Parse(*attached);
    if (!own) return Fail(executable.string() + ": " + own.error());
    writer.AddAll(*own);
  }
  std::vector<fs::path> inputs{executable};
  if (const int failed = Collect(options, options.manifests, writer, inputs)) return failed;

  const auto program = res::WithoutAttachedPack(file->Bytes());
  const auto pack = writer.Bytes();
  const auto trailer = res::AttachmentTrailer(program.size(), pack.size());
  if (const auto failure = WriteAtomically(output, {program, pack, trailer}, true)) {
    return Fail(output.string() + ": cannot be written: " + *failure);
  }
  if (options.depfile.empty()) return 0;
  if (const auto failure = WriteDepfile(options.depfile, output, inputs)) {
    return Fail(options.depfile.string() + ": cannot be written: " + *failure);
  }
  return 0;
}

int List(const Options& options) {
  if (options.positional.size() != 1) return Usage();
  const fs::path path = options.positional[0];
  auto module = res::ResourceModule::OpenPack(path);
  if (!module) module = res::ResourceModule::OpenExecutable(path);
  if (!module) return Fail(module.error());
  for (const auto& entry : (*module)->Pack().Entries()) {
    std::printf("%-14s %5u %10zu\n", entry.type.Describe().c_str(), unsigned{entry.id}, entry.bytes.size());
  }
  return 0;
}

}  // namespace
}  // namespace tl::respack

int main(int argc, char** argv) {
  using namespace tl::respack;
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  const auto options = ParseOptions(std::span(argv + 2, static_cast<std::size_t>(argc - 2)));
  if (!options) return Usage();
  if (command == "build") return Build(*options);
  if (command == "attach") return Attach(*options);
  if (command == "list") return List(*options);
  return Usage();
}
