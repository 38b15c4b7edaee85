// Text from a project on its way to standard error: escapes for everything a
// terminal would act on, a cut with a mark for names too long to read, and the
// loader's refusal naming a hostile class.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "archive/ds_string.h"
#include "archive/iof_stream.h"
#include "platform/base/diagnostic_text.h"

namespace tl {
namespace {

struct EscapeCase {
  const char* what;
  std::string_view text;
  std::string_view shown;
};

const EscapeCase kEscapeCases[] = {
    {"plain", "meadow.jpg", "meadow.jpg"},
    {"a Windows path keeps its backslashes", "C:\\Bilder\\a b.jpg", "C:\\Bilder\\a b.jpg"},
    {"window title sequence", "\x1b]0;owned\x07.jpg", "\\x1b]0;owned\\x07.jpg"},
    {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
    {"tab, line feed, carriage return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
    {"NUL and DEL", std::string_view("a\0b\x7f", 4), "a\\x00b\\x7f"},
    {"C1 control sequence introducer",
     "\xc2\x9b"
     "2J",
     "\\u009b2J"},
    {"right-to-left override",
     "gpj.\xe2\x80\xae"
     "exe",
     "gpj.\\u202eexe"},
    {"line separator",
     "a\xe2\x80\xa8"
     "b",
     "a\\u2028b"},
    {"a lone 8-bit CSI byte",
     "\x9b"
     "31m",
     "\\x9b31m"},
    {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"sequence cut at the end", "ab\xe2\x80", "ab\\xe2\\x80"},
    {"letters and pictographs stay", "Gr\xc3\xbcn \xf0\x9f\x8c\xbf", "Gr\xc3\xbcn \xf0\x9f\x8c\xbf"},
    {"no-break space stays",
     "a\xc2\xa0"
     "b",
     "a\xc2\xa0"
     "b"},
};

TEST(DiagnosticText, EscapesWhatATerminalWouldActOn) {
  for (const EscapeCase& c : kEscapeCases) {
    SCOPED_TRACE(c.what);
    const std::string shown = DiagnosticText(c.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(DiagnosticText(shown), shown) << "escaped text passes unchanged";
    for (const char byte : shown) {
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_FALSE(value < 0x20 || value == 0x7F) << "a control byte " << int{value} << " left in " << shown;
    }
  }
}

struct CutCase {
  const char* what;
  std::string text;
  std::size_t limit;
  std::string shown;
};

TEST(DiagnosticText, CutsLongTextWithAMark) {
  const CutCase cases[] = {
      {"at the limit: whole", "abc", 3, "abc"},
      {"one over", "abcd", 3, "abc...(1 more characters)"},
      {"characters, not bytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9...(2 more characters)"},
      {"an escape counts once", "\x1b\x1b\x1b", 2, "\\x1b\\x1b...(1 more characters)"},
      {"invalid bytes count once each", "ab\xff\xfe\xfd", 2, "ab...(3 more characters)"},
      {"limit 0", "abc", 0, "...(3 more characters)"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DiagnosticText(c.text, c.limit), c.shown);
  }
}

TEST(DiagnosticText, AVeryLongNameBecomesAShortLine) {
  const std::string name(70000, 'x');
  const std::string shown = DiagnosticText(name);
  EXPECT_EQ(shown, std::string(kDiagnosticNameCharacters, 'x') + "...(69800 more characters)");
  const std::string line = DiagnosticText("picture \"" + name + "\": cannot be decoded", kDiagnosticLineCharacters);
  EXPECT_LT(line.size(), kDiagnosticLineCharacters + 40);
  EXPECT_NE(line.find("more characters)"), std::string::npos);
}

TEST(DiagnosticText, ArchiveTextIsConvertedThenEscaped) {
  EXPECT_EQ(DiagnosticText(std::u16string_view(u"\x1b[2JDS_Scene")), "\\x1b[2JDS_Scene");
  EXPECT_EQ(DiagnosticText(std::u16string_view(u"\u202e\u009b")), "\\u202e\\u009b");
  // An unpaired surrogate shows as the replacement character.
  EXPECT_EQ(DiagnosticText(std::u16string_view(u"a\xD800"
                                               "b")),
            "a\xef\xbf\xbd"
            "b");
}

TEST(DiagnosticText, TheLoadersRefusalNamesAHostileClassSafely) {
  const ReadFault unknown{ReadFault::Kind::UnknownClass, 417, u"DS_\x1b]0;owned\x07" + ds_string(5000, u'A')};
  const std::string said = DescribeFault(unknown);
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_NE(said.find("unknown class name \"DS_\\x1b]0;owned\\x07AAA"), std::string::npos) << said;
  EXPECT_NE(said.find("more characters)\" at offset 417"), std::string::npos) << said;

  const ReadFault cut{ReadFault::Kind::EndOfData, 9, u"DS_\r\nforged line"};
  EXPECT_EQ(DescribeFault(cut), "the data ends at offset 9 inside \"DS_\\r\\nforged line\"");
}

}  // namespace
}  // namespace tl
