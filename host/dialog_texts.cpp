/*
 * Turns dialog text patterns into final strings: decimal substitution for the mode and tab labels,
 * and "&" mnemonic marks into GTK's underscore form.
 */
#include "host/dialog_texts.h"

namespace tl {

std::string FormatDecimals(std::string_view pattern, std::initializer_list<long long> numbers) {
  std::string out;
  const long long* next = numbers.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Extra numbers are ignored. Example: "%d by %d" with {640, 480} gives "640 by 480".
      if (pattern[i + 1] == 'd' && next != numbers.end()) {
        out += std::to_string(*next++);
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

std::string GtkMnemonicText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        // A lone trailing "&" also becomes "_".
        out += '_';
      }
    } else if (text[i] == '_') {
      out += "__";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace tl
