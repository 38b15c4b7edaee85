#include "host/run_mode.h"

#include <limits>

#include "archive/ds_string.h"

namespace tl {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The decimal number starting at `at`, after any characters that are not
// digits; 0 when no digit follows. A number too large for a window saturates
// rather than wrapping into another window's number.
std::uint64_t WindowNumber(std::u16string_view line, std::size_t at) {
  while (at < line.size() && !IsDigit(line[at])) ++at;
  std::uint64_t number = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; at < line.size() && IsDigit(line[at]); ++at) {
    const auto digit = static_cast<std::uint64_t>(line[at] - u'0');
    number = number > (kMax - digit) / 10 ? kMax : number * 10 + digit;
  }
  return number;
}

}  // namespace

std::size_t SwitchSign(std::u16string_view line) {
  // 1. Skip the program name.
  std::size_t at = 0;
  if (!line.empty() && line[0] == u'"') {
    const std::size_t close = line.find(u'"', 1);
    at = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    const std::size_t blank = line.find(u' ');
    at = blank == std::u16string_view::npos ? line.size() : blank + 1;
  }
  // 2. The first switch sign.
  return line.find_first_of(u"/-", at);
}

CommandLine ParseCommandLine(std::u16string_view line) {
  // 1 and 2: the program name skipped, the first switch sign.
  const std::size_t sign = SwitchSign(line);
  if (sign == std::u16string_view::npos) return {RunMode::ModeConfigure, 0};
  // 3. The character after it.
  const std::size_t after = sign + 1;
  const char16_t letter = after < line.size() ? Lower(line[after]) : u'\0';
  CommandLine result;
  switch (letter) {
    case u'a':
      result.mode = RunMode::ModeChangePassword;
      break;
    case u'c':
      result.mode = RunMode::ModeConfigure;
      break;
    case u'n':
      result.mode = RunMode::ModeNotice;
      break;
    case u'p':
      result.mode = RunMode::ModePreview;
      break;
    case u'r':
      result.mode = RunMode::ModeSilent;
      break;
    case u't':
      result.mode = RunMode::ModeTest;
      break;
    default:
      result.mode = RunMode::ModeSaver;
      break;
  }
  // 4. A window number for a, c and p.
  if (letter == u'a' || letter == u'c' || letter == u'p') result.parentWindow = WindowNumber(line, after + 1);
  return result;
}

std::u16string CommandLineFromArguments(std::span<const char* const> arguments) {
  std::u16string line = u"\"";
  if (!arguments.empty() && arguments[0] != nullptr) {
    // A quote inside the name would end it early.
    for (const char16_t c : FromUtf8(arguments[0])) {
      if (c != u'"') line.push_back(c);
    }
  }
  line += u'"';
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == nullptr) continue;
    line += u' ';
    line += FromUtf8(arguments[i]);
  }
  return line;
}

}  // namespace tl
