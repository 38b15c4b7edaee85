// tessaloom-pack: builds a project archive from a JSON description, dumps an
// archive back into a description and its files, and attaches a project to a
// copy of the saver (commands.h).

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/pack/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return tl::pack::RunCommandLine(args, std::cout, std::cerr);
}
