// tessaloom-pack: builds a project archive from a JSON description, dumps an
// archive back into a description and its files, and attaches a project to a
// copy of the saver (commands.h).

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/pack/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    return tl::pack::RunCommandLine(args, std::cout, std::cerr);
  } catch (const std::exception& failure) {
    // A fault of ours, said as a failure rather than an abort.
    std::cerr << "tessaloom-pack: " << failure.what() << "\n";
    return 1;
  }
}
