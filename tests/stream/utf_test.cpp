// Conversions between archive text (UTF-16) and UTF-8.

#include <gtest/gtest.h>

#include "archive/ds_string.h"

namespace tl {
namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

struct Utf8Case {
  const char* what;
  std::u16string utf16;
  std::string utf8;
};

// Well-formed text converts both ways unchanged.
TEST(StreamUtf, WellFormedTextConvertsBothWays) {
  const Utf8Case cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"DS_2D_Light", "DS_2D_Light"},
      {"two-byte", u"caf\u00E9", "caf\xC3\xA9"},
      {"three-byte", u"\u20AC\uFFFD", "\xE2\x82\xAC\xEF\xBF\xBD"},
      {"last three-byte before surrogates", u"\uD7FF", "\xED\x9F\xBF"},
      {"first after surrogates", u"\uE000", "\xEE\x80\x80"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lowest pair", u"\U00010000", "\xF0\x90\x80\x80"},
      {"highest pair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"zero unit kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
  }
}

TEST(StreamUtf, UnpairedSurrogatesBecomeReplacements) {
  const std::string r = kReplacementUtf8;
  const Utf8Case cases[] = {
      {"lone high at the end", u"a\xD83D", "a" + r},
      {"lone high before a letter", u"\xD83Dx", r + "x"},
      {"lone low",
       u"\xDE00"
       u"b",
       r + "b"},
      {"pair in the wrong order", u"\xDE00\xD83D", r + r},
      {"two highs then a low", u"\xD83D\xD83D\xDE00", r + "\xF0\x9F\x98\x80"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
  }
}

// Each malformed sequence (a bad lead byte, or a lead with the continuation bytes
// that belong to it) becomes one U+FFFD; the bytes after it are decoded normally.
TEST(StreamUtf, InvalidUtf8BecomesReplacements) {
  const char16_t r = u'\uFFFD';
  const Utf8Case cases[] = {
      {"lone continuation byte", {r}, "\x80"},
      {"two continuation bytes",
       {r, r, u'a'},
       "\x80\xBF"
       "a"},
      {"lead at the end", {u'a', r}, "a\xC3"},
      {"lead before ASCII",
       {r, u'A'},
       "\xC3"
       "A"},
      {"three-byte sequence cut short",
       {r, u'A'},
       "\xE2\x82"
       "A"},
      {"four-byte sequence cut at the end", {r}, "\xF0\x9F\x98"},
      {"overlong two-byte zero", {r}, "\xC0\x80"},
      {"overlong three-byte slash", {r}, "\xE0\x80\xAF"},
      {"encoded surrogate",
       {r, u'z'},
       "\xED\xA0\x80"
       "z"},
      {"above U+10FFFF", {r}, "\xF4\x90\x80\x80"},
      {"five-byte lead", {r, r, r, r, r}, "\xF8\x88\x80\x80\x80"},
      {"byte FF", {u'x', r, u'y'}, "x\xFFy"},
      {"lead then a new lead", {r, u'\u00E9'}, "\xE2\xC3\xA9"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
  }
}

}  // namespace
}  // namespace tl
