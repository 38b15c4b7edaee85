#include "tools/pack/commands.h"

namespace tl::pack {

namespace {

constexpr const char* kUsage =
    "usage: tessaloom-pack pack DESCRIPTION.json -o PROJECT\n"
    "       tessaloom-pack folder DIR -o PROJECT\n"
    "       tessaloom-pack dump PROJECT DIR\n"
    "       tessaloom-pack attach PROJECT -o OUTPUT [--saver SAVER]\n";

int Usage(std::ostream& err) {
  err << kUsage;
  return 2;
}

int Help(std::ostream& out) {
  out << kUsage
      << "\n"
         "Builds a project archive from a JSON description (pack) or from the pictures\n"
         "of a folder (folder), turns an archive back into a description and its files\n"
         "(dump), and makes a copy of the saver that plays a project (attach; SAVER:\n"
         "tessaloom-saver beside this program).\n"
         "\n"
         "  --help       show this help and end\n"
         "  --version    show the version and end\n"
         "\n"
         "Exit status: 0 done, 1 failed (the output is left as it was), 2 wrong command line.\n";
  return out ? 0 : 1;
}

struct Arguments {
  std::vector<std::string_view> positional;
  std::optional<std::string_view> output;
  std::optional<std::string_view> saver;
};

std::optional<Arguments> Parse(std::span<const std::string_view> args) {
  Arguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-o" || arg == "--saver") {
      if (i + 1 >= args.size()) return std::nullopt;
      auto& slot = arg == "-o" ? parsed.output : parsed.saver;
      if (slot) return std::nullopt;
      slot = args[++i];
    } else if (arg.size() > 1 && arg.starts_with("-")) {
      return std::nullopt;
    } else {
      parsed.positional.push_back(arg);
    }
  }
  return parsed;
}

std::filesystem::path PathOf(std::string_view text) { return std::filesystem::path(std::string(text)); }

}  // namespace

int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") return Help(out);
  if (args.size() == 1 && args[0] == "--version") {
    out << "tessaloom-pack " << TL_VERSION << "\n";
    return out ? 0 : 1;
  }
  if (args.empty()) return Usage(err);
  const std::string_view command = args[0];
  const auto parsed = Parse(args.subspan(1));
  if (!parsed) return Usage(err);
  const auto& positional = parsed->positional;
  if (command == "pack" && positional.size() == 1 && parsed->output && !parsed->saver) {
    return RunPack(PathOf(positional[0]), PathOf(*parsed->output), err);
  }
  if (command == "folder" && positional.size() == 1 && parsed->output && !parsed->saver) {
    return RunFolder(PathOf(positional[0]), PathOf(*parsed->output), err);
  }
  if (command == "dump" && positional.size() == 2 && !parsed->output && !parsed->saver) {
    return RunDump(PathOf(positional[0]), PathOf(positional[1]), err);
  }
  if (command == "attach" && positional.size() == 1 && parsed->output) {
    const auto saver = parsed->saver ? PathOf(*parsed->saver) : DefaultSaverPath();
    return RunAttach(PathOf(positional[0]), PathOf(*parsed->output), saver, err);
  }
  return Usage(err);
}

}  // namespace tl::pack
