#pragma once
// The text form of the settings file: the registry-export form, UTF-8.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Example]
//   "\"Quoted\""=dword:0000001e
//   "Picture"=hex:01,02,ff
//   @="text with \\ and \" escaped"
//
// A key line names HKEY_CURRENT_USER or HKEY_CLASSES_ROOT and a path; the value
// lines below it belong to that key. Values are dword: (1 to 8 hex digits), hex:
// (comma-separated bytes, a line ending in a backslash continues on the next)
// or a quoted text. Quoted names and texts escape \\ and \"; control characters
// are written \n, \r, \t or \xHH. Lines starting with ';' are comments. Anything
// else (other value types, deletions, stray text, bytes that are not UTF-8) makes
// the whole text invalid: the store then keeps its defaults rather than guess.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/expected.h"
#include "platform/settings/settings_tree.h"

namespace tl {

// The tree the text describes, or "line N: what was wrong".
Expected<SettingsTree> ParseRegText(std::string_view text);

// Every listed key of `tree`, values in their order; ParseRegText gives `tree` back.
std::string FormatRegText(const SettingsTree& tree);

}  // namespace tl
