/*
 * Checks UTF-8 to GBK conversion in both directions, and the helpers that count, cut and trim
 * text.
 */
#include <gtest/gtest.h>

#include "text/gbk.h"

namespace qimbo::text {
namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
  const std::string line = "东风 5条 九筒 abc";
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk(line)), line);
}

TEST(Gbk, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The literal is split because \x80b would read as one hex escape; the four-byte character
  // yields a single '?'.
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            (std::vector<std::uint8_t>{'a', '?', 'b'}));
  EXPECT_EQ(Utf8ToGbk("\xC3"), (std::vector<std::uint8_t>{'?'}));  // truncated UTF-8
}

TEST(Gbk, CountsCharactersAndColumns) {
  EXPECT_EQ(CharCount("ab中文"), 4u);
  // Two one-column letters plus two double-width characters: 2 + 2 * 2 = 6.
  EXPECT_EQ(GbkColumns("ab中文"), 6u);
  EXPECT_EQ(FirstChars("ab中文x", 3), "ab中");
  EXPECT_EQ(FirstChars("ab", 5), "ab");
}

TEST(Gbk, TrimsBlanksOnly) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace qimbo::text
