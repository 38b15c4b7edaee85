// The text form of the settings file: every type and awkward name survives a
// round trip, hand-written files are read, and damaged ones are refused with the
// line that is wrong.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/settings/reg_text.h"

namespace tl {
namespace {

constexpr SettingsRoot kUser = SettingsRoot::CurrentUser;
constexpr SettingsRoot kClasses = SettingsRoot::ClassesRoot;

SettingBytes Sequence(std::size_t count) {
  SettingBytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

SettingsTree AwkwardTree() {
  SettingsTree tree;
  const std::string app = "Software\\Brindlewick\\Tessaloom\\Screensaver";
  tree.SetValue(kUser, app, "\"SoundVolume\"", std::uint32_t{30});
  tree.SetValue(kUser, app, "\"PicPos\"", std::uint32_t{0});
  tree.SetValue(kUser, app, "AllScreensSame", std::uint32_t{0xFFFFFFFF});
  tree.SetValue(kUser, app, "back\\slash \"and\" quote\\", std::string("C:\\dir\\\"x\"\\"));
  tree.SetValue(kUser, app, "controls", std::string("line\nbreak\r\ttab \x01\x1f\x7f end"));
  tree.SetValue(kUser, app,
                "Gr\xC3\xBC\xC3\x9F"
                "e \xE2\x98\x83",
                std::string("\xF0\x9F\x8C\x8A wave"));
  tree.SetValue(kUser, app, "empty text", std::string());
  tree.SetValue(kUser, app + "\\Screen 1", "Adapter ID", Sequence(16));
  tree.SetValue(kUser, app + "\\Screen 1", "no bytes", SettingBytes());
  tree.SetValue(kUser, app + "\\Screen 1", "many bytes", Sequence(300));  // wraps over several lines
  tree.CreateKey(kUser, "Software\\empty key]with \"odd\" [name]");
  tree.SetValue(kClasses, "http\\shell\\open\\command", "", std::string("\"C:\\Program Files\\b.exe\" \"%1\""));
  tree.SetValue(kUser, "", "at the root", std::uint32_t{7});
  return tree;
}

TEST(SettingsText, EveryTypeAndAwkwardNameRoundTrips) {
  const SettingsTree tree = AwkwardTree();
  const std::string text = FormatRegText(tree);
  const Expected<SettingsTree> parsed = ParseRegText(text);
  ASSERT_TRUE(parsed) << parsed.error() << "\n" << text;
  EXPECT_TRUE(*parsed == tree) << text;
  EXPECT_EQ(FormatRegText(*parsed), text);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    EXPECT_LE(end - start, 80u) << "line longer than 80 columns: " << text.substr(start, end - start);
    start = end + 1;
  }
}

TEST(SettingsText, WritesTheRegistryExportForm) {
  SettingsTree tree;
  tree.SetValue(kUser, "Software\\A", "\"SoundVolume\"", std::uint32_t{30});
  tree.SetValue(kUser, "Software\\A", "Adapter ID", SettingBytes{0x00, 0xAB, 0x10});
  tree.SetValue(kClasses, "http\\shell\\open\\command", "", std::string("\"b.exe\" \"%1\""));
  tree.SetValue(kClasses, "http\\shell\\open\\command", "back\\slash", std::string("a\\b"));
  EXPECT_EQ(FormatRegText(tree),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\A]\n"
            "\"\\\"SoundVolume\\\"\"=dword:0000001e\n"
            "\"Adapter ID\"=hex:00,ab,10\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\http\\shell\\open\\command]\n"
            "@=\"\\\"b.exe\\\" \\\"%1\\\"\"\n"
            "\"back\\\\slash\"=\"a\\\\b\"\n"
            "\n");
}

TEST(SettingsText, ReadsHandWrittenFiles) {
  const std::string text =
      "\xEF\xBB\xBF"
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "  [hkey_current_user\\Software\\A]  \r\n"
      "\"small\" = dword:1E\r\n"
      "\"bytes\"=hex:01,02,\\\r\n"
      "    03, 04\r\n"
      "\"twice\"=dword:1\n"
      "\"TWICE\"=dword:2\n"
      "[HKEY_CLASSES_ROOT\\x]\n"
      "[HKEY_CURRENT_USER\\software\\a]\n"
      "@=\"default\"\n";
  const Expected<SettingsTree> parsed = ParseRegText(text);
  ASSERT_TRUE(parsed) << parsed.error();
  SettingsTree expected;
  expected.SetValue(kUser, "Software\\A", "small", std::uint32_t{0x1E});
  expected.SetValue(kUser, "Software\\A", "bytes", SettingBytes{1, 2, 3, 4});
  expected.SetValue(kUser, "Software\\A", "twice", std::uint32_t{2});  // the last line wins, first spelling stays
  expected.CreateKey(kClasses, "x");
  expected.SetValue(kUser, "Software\\A", "", std::string("default"));  // a repeated key adds to the first
  EXPECT_TRUE(*parsed == expected) << FormatRegText(*parsed);
}

struct DamagedCase {
  bool afterKey;  // the text follows a header and a key line (lines 1 and 2)
  const char* text;
  const char* error;  // the start of the expected message
};

TEST(SettingsText, RefusesDamagedTextNamingTheLine) {
  const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n";  // line 3 is the first after it
  const std::vector<DamagedCase> cases = {
      {false, "", "the file is empty"},
      {false, "\n\n", "the file is empty"},
      {false, "hello\n", "line 1: the file does not start with REGEDIT4"},
      {false, "REGEDIT4\n\"a\"=dword:1\n", "line 2: a value before the first key"},
      {false, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", "line 2: unknown root key 'HKEY_LOCAL_MACHINE'"},
      {false, "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", "line 2: bad key path"},
      {false, "REGEDIT4\n[HKEY_CURRENT_USER\\]\n", "line 2: bad key path"},
      {false, "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", "line 2: a key line must end with ']'"},
      {false, "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n", "line 2: key deletions"},
      {true, "junk\n", "line 3: not a key, a value or a comment"},
      {true, "\"a\"=dword:123456789\n", "line 3: dword: needs 1 to 8 hex digits"},
      {true, "\"a\"=dword:\n", "line 3: dword: needs"},
      {true, "\"a\"=dword:1g\n", "line 3: dword: needs"},
      {true, "\"a\"=hex:1,2\n", "line 3: hex: needs"},
      {true, "\"a\"=hex:0g\n", "line 3: hex: needs"},
      {true, "\"a\"=hex:01,,02\n", "line 3: hex: needs"},
      {true, "\"a\"=hex:01,\\\n", "line 3: binary data continues past the end"},
      {true, "\"a\"=hex(2):41,00\n", "line 3: unsupported value type 'hex(2)'"},
      {true, "\"a\"=-\n", "line 3: value deletions"},
      {true, "\"a\" dword:1\n", "line 3: '=' expected"},
      {true, "\"a=dword:1\n", "line 3: a quoted text has no closing quote"},
      {true, "\"a\"=\"b\\q\"\n", "line 3: unknown escape \\q"},
      {true, "\"a\"=\"\\x41\"\n", "line 3: \\x must be followed"},
      {true, "\"a\"=\"\\x00\"\n", "line 3: \\x must be followed"},
      {true, "\"a\\n\"=dword:1\n", "line 3: a value name must be UTF-8 without control characters"},
      {true, "\"a\"=\"b\" c\n", "line 3: text after the closing quote"},
      {true, "\"a\"=dword:1\n\"b\"=\"\xFF\"\n", "line 4: bytes that are not UTF-8"},
      {true, "\"a\"=\"\xC0\x80\"\n", "line 3: bytes that are not UTF-8"},      // an overlong NUL
      {true, "\"a\"=\"\xED\xA0\x80\"\n", "line 3: bytes that are not UTF-8"},  // a surrogate
  };
  for (const DamagedCase& c : cases) {
    const std::string text = c.afterKey ? head + c.text : std::string(c.text);
    const Expected<SettingsTree> parsed = ParseRegText(text);  // an error carries no half-read tree
    EXPECT_FALSE(parsed) << text;
    EXPECT_TRUE(parsed.error().starts_with(c.error)) << "got: " << parsed.error() << "\nfor: " << text;
  }
}

}  // namespace
}  // namespace tl
