/*
 * Checks the byte layout of command frames in both directions: header fields, chat text converted
 * between UTF-8 and code page 936, and the marker that tells item messages from chat. Most tests
 * start from a zeroed frame, so a byte written in the wrong place shows up. Encoding and decoding
 * are not mirror images: the encoder writes a 16-bit command and 16-bit values, while the decoder
 * reads one command byte and lets the command decide how wide a value is.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "net/command_frame.h"
#include "support/param_names.h"

namespace qimbo::net {
namespace {

struct ValueCase {
  std::int16_t value;
  std::uint8_t hi, lo;
};

// GoogleTest finds this overload through the argument's namespace and prints the number in failure
// messages instead of the struct's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.value;
}

class ValueEncoding : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueEncoding, TravelsAsTwosComplementHighByteFirst) {
  const ValueCase& c = GetParam();
  // One slot is set per round on a fresh record; slot 3, for example, lands in bytes 14 and 15.
  for (std::size_t slot = 0; slot < 4; ++slot) {
    CommandRecord r;
    r.command = 7;
    r.value[slot] = c.value;
    CommandFrame f{};
    EncodeHeader(r, f);
    EXPECT_EQ(f[8 + 2 * slot], c.hi) << "value " << slot;
    EXPECT_EQ(f[9 + 2 * slot], c.lo) << "value " << slot;
  }
}

// 300 is 1 * 256 + 44, hence 0x01, 0x2C; the two negative rows cover the sign bit.
INSTANTIATE_TEST_SUITE_P(EdgeValues, ValueEncoding,
                         ::testing::Values(ValueCase{-1, 0xFF, 0xFF}, ValueCase{-32768, 0x80, 0x00},
                                           ValueCase{300, 0x01, 0x2C}, ValueCase{32767, 0x7F, 0xFF},
                                           ValueCase{0, 0, 0}),
                         [](const auto& info) { return qimbo::testing::NameOf(info.param.value); });

TEST(FrameHeader, EncodesEveryFieldAndNothingElse) {
  CommandRecord r;
  r.command = 0x1234;
  r.extra = 5;
  r.Seat = 4;
  r.detail = 9;
  CommandFrame f{};
  EncodeHeader(r, f);
  EXPECT_EQ(f[2], 0x12);
  EXPECT_EQ(f[3], 0x34);
  EXPECT_EQ(f[5], 5);
  EXPECT_EQ(f[6], 4);
  EXPECT_EQ(f[7], 9);
  // Bytes 0, 1 and 4 belong to no field set here and must stay zero, like everything from byte 16
  // on.
  for (std::size_t i : {0u, 1u, 4u}) EXPECT_EQ(f[i], 0);
  for (std::size_t i = 16; i < kFrameSize; ++i) ASSERT_EQ(f[i], 0) << i;
}

TEST(FrameHeader, ScoreDetailValuesAreSignedOthersTakeTheLowByte) {
  CommandFrame f{};
  f[8] = 0xFF;
  f[9] = 0xFE;
  f[10] = 0x80;
  f[11] = 0x00;
  // Under command 17 the pair FF FE is read as -2; under command 5 the same bytes give only the
  // low one, 0xFE = 254.
  f[3] = 17;
  EXPECT_EQ(DecodeHeader(f).value[0], -2);
  EXPECT_EQ(DecodeHeader(f).value[1], -32768);
  f[3] = 5;
  EXPECT_EQ(DecodeHeader(f).value[0], 254);
  EXPECT_EQ(DecodeHeader(f).value[1], 0);
}

TEST(FrameHeader, ReceivedCommandIsByteThreeAndSeatTheLowNibble) {
  CommandFrame f{};
  f[2] = 0x7F;  // ignored by receivers
  f[3] = 200;
  // The high nibble is dropped: 0xF4 & 0x0F leaves 4.
  f[6] = 0xF4;
  EXPECT_EQ(DecodeHeader(f).command, 200);
  EXPECT_EQ(DecodeHeader(f).Seat, 4);
}

TEST(ChatText, OneHundredTwentyLettersAreCutToOneHundred) {
  CommandFrame f{};
  EncodeChatText(std::string(120, 'a'), f);
  for (std::size_t i = 16; i < 116; ++i) ASSERT_EQ(f[i], 'a') << i;
  for (std::size_t i = 116; i < kFrameSize; ++i) ASSERT_EQ(f[i], 0) << i;
}

TEST(ChatText, OneHundredChineseCharactersFillTheWholeField) {
  std::string line;
  // One character more than fits: 100 of two bytes each take up bytes 16 to 215, and the last must
  // leave no trace.
  for (int i = 0; i < 101; ++i) line += "中";
  CommandFrame f{};
  EncodeChatText(line, f);
  for (std::size_t i = 16; i < 216; i += 2) {
    ASSERT_EQ(f[i], 0xD6) << i;  // 中 is D6 D0 in code page 936
    ASSERT_EQ(f[i + 1], 0xD0) << i;
  }
  for (std::size_t i = 216; i < kFrameSize; ++i) ASSERT_EQ(f[i], 0) << i;
  EXPECT_EQ(DecodeChatText(f).size(), 300u);  // 100 characters of three UTF-8 bytes
}

TEST(ChatText, MixedLineRoundTrips) {
  CommandFrame f{};
  EncodeChatText("ok 你好!", f);
  EXPECT_EQ(DecodeChatText(f), "ok 你好!");
}

TEST(ChatText, LeadByteAtTheLastPlacePairsWithTheByteAfterTheField) {
  CommandFrame f{};
  // Fills all but the last byte of the text field, so the lead byte at 215 has its trail byte
  // outside it.
  for (std::size_t i = 16; i < 215; ++i) f[i] = 'x';
  f[215] = 0xD6;
  f[216] = 0xD0;
  const std::string text = DecodeChatText(f);
  EXPECT_EQ(text.substr(text.size() - 3), "中");
}

TEST(ChatText, StopsAtTheFirstZeroByte) {
  CommandFrame f{};
  f[16] = 'h';
  f[17] = 'i';
  // Byte 18 stays zero, so this letter lies behind the end mark and must not appear.
  f[19] = 'x';
  EXPECT_EQ(DecodeChatText(f), "hi");
}

struct TextCase {
  std::vector<std::uint8_t> bytes;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.bytes.size() << " bytes";
}

class GbkFieldDecoding : public ::testing::TestWithParam<TextCase> {};

TEST_P(GbkFieldDecoding, DecodesWholeCharactersAndNeverSwallowsAscii) {
  const TextCase& c = GetParam();
  EXPECT_EQ(DecodeGbkText(c.bytes), c.expected);
}

// EF BF BD is U+FFFD, the replacement character, in UTF-8. A bad lead byte costs one replacement
// and the ASCII byte after it is kept, but a zero byte ends the text first, so C4 00 yields
// nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, GbkFieldDecoding,
    ::testing::Values(TextCase{{'a', 'b', 0, 'c'}, "ab"}, TextCase{{0xC4, 0xE3, 0xBA, 0xC3}, "你好"},
                      TextCase{{0x82, 0x22}, "\xEF\xBF\xBD\""},  // invalid trail: the quote survives
                      TextCase{{'a', 0xC4}, "a\xEF\xBF\xBD"},    // lead byte alone at the end
                      TextCase{{0xC4, 0x00, 'z'}, ""},           // a lead byte before the end mark
                      TextCase{{0xFF, 'q'},
                               "\xEF\xBF\xBD"
                               "q"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the bytes are spelled in hex:
      // FF and 'q' become BytesFF71.
      std::string name = "Bytes";
      for (const std::uint8_t b : info.param.bytes) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        name += kHex[b >> 4];
        name += kHex[b & 15];
      }
      return name;
    });

TEST(ItemMarker, TwoSeventyTwoAndTwoSixtyMarkItemMessages) {
  const struct {
    std::uint8_t b238, b239;
    bool item;
  } rows[] = {{0x01, 0x04, true}, {0x01, 0x10, true}, {0x01, 0x05, false}, {0x00, 0x00, false}};
  // High byte first, the rows read 260, 272, 261 and 0; 261 shows that neighbours of a marker do
  // not count.
  for (const auto& row : rows) {
    CommandFrame f{};
    f[3] = 19;
    f[238] = row.b238;
    f[239] = row.b239;
    EXPECT_EQ(IsItemMessage(f), row.item) << ItemMarker(f);
  }
}

}  // namespace
}  // namespace qimbo::net
