// tessaloom-inspect: looks into a project archive, or writes a sample one.

#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/resources/mapped_file.h"
#include "tools/inspect/item_scan.h"
#include "tools/inspect/sample_archive.h"

namespace {

constexpr char kUsage[] =
    "Usage: tessaloom-inspect FILE\n"
    "       tessaloom-inspect --sample OUT\n"
    "       tessaloom-inspect --help\n"
    "\n"
    "FILE          prints the header string of the archive FILE and the offset where it\n"
    "              ends, then every offset where an item header seems to begin: a class\n"
    "              name (2 to 80 letters, digits or underscores, not starting with a\n"
    "              digit) directly followed by a version below 1000. One line each:\n"
    "              offset, class name, version. Items nest but the archive does not say\n"
    "              where they end, so the list is flat; embedded files may add chance\n"
    "              matches.\n"
    "--sample OUT  writes a small demonstration archive to OUT: the header \"QLX v 4.0.0\",\n"
    "              a few item headers and values of each primitive kind. It is only a\n"
    "              sample of the stream format, not a project that can be played.\n"
    "--help        prints this text.\n";

int Fail(std::string_view file, std::string_view reason) {
  std::fprintf(stderr, "tessaloom-inspect: %.*s: %.*s\n", static_cast<int>(file.size()), file.data(),
               static_cast<int>(reason.size()), reason.data());
  return 1;
}

// The header as one printable line: control characters and quotes escaped.
std::string Printable(const tl::ds_string& text) {
  std::string out;
  for (const char c : tl::ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

int Inspect(const std::string& path) {
  const auto opened = tl::res::MappedFile::Open(path);
  if (!opened) {  // the reason already names the file
    std::fprintf(stderr, "tessaloom-inspect: %s\n", opened.error().c_str());
    return 1;
  }
  const auto bytes = opened->Bytes();

  const auto header = tl::inspect::ReadArchiveHeader(bytes);
  if (!header) {
    return Fail(path, "not an archive: the header string runs past the end of the file (" +
                          std::to_string(bytes.size()) + " bytes)");
  }
  std::printf("header \"%s\" ends at 0x%08" PRIX64 "\n", Printable(header->text).c_str(), header->end);
  for (const auto& item : tl::inspect::ScanItemHeaders(bytes, header->end)) {
    std::printf("0x%08" PRIX64 " %s %" PRIu32 "\n", item.offset, item.className.c_str(), item.version);
  }
  if (std::fflush(stdout) != 0) return Fail("standard output", "cannot write");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 3 && first == "--sample") {
    if (auto reason = tl::inspect::WriteSampleArchiveFile(argv[2])) return Fail(argv[2], *reason);
    return 0;
  }
  if (argc == 2 && !first.starts_with("-")) return Inspect(argv[1]);
  std::fputs(kUsage, stderr);
  return 1;
}
