#include "runtime/codepage/cp860.h"

#include <gtest/gtest.h>

namespace runtime::codepage {
namespace {

TEST(Cp860, EveryByteRoundTripsThroughUnicode) {
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(from_unicode(to_unicode(byte)), byte) << b;
    EXPECT_EQ(from_unicode(glyph(byte)), b == 0 ? 0x20 : byte) << b;
    std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(from_utf8(to_utf8(one)), one) << b;
  }
}

TEST(Cp860, KnownCharacters) {
  struct Case {
    const char* utf8;
    std::uint8_t byte;
  } cases[] = {
      {"Ç", 0x80}, {"ã", 0x84}, {"õ", 0x94}, {"ç", 0x87}, {"Á", 0x86}, {"ê", 0x88},
      {"░", 0xB0}, {"■", 0xFE}, {"═", 0xCD}, {"║", 0xBA}, {"╔", 0xC9}, {"╦", 0xCB},
      {"╩", 0xCA}, {"─", 0xC4}, {"│", 0xB3}, {"█", 0xDB}, {"º", 0xA7}, {"ª", 0xA6},
      {"►", 0x10}, {"▼", 0x1F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_utf8(c.utf8), std::string(1, static_cast<char>(c.byte))) << c.utf8;
    EXPECT_EQ(to_utf8(std::string(1, static_cast<char>(c.byte))), c.byte < 0x20 ? std::string(1, c.byte) : c.utf8);
  }
}

TEST(Cp860, TextsConvertBothWays) {
  std::string text = cp860("Atenção: não há declaração");
  EXPECT_EQ(text.size(), 26u);
  EXPECT_EQ(to_utf8(text), "Atenção: não há declaração");
}

TEST(Cp860, UnknownAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(from_utf8("€"), "?");
  EXPECT_EQ(from_utf8("a\xC3"), "a?");          // truncated sequence
  EXPECT_EQ(from_utf8("\xC0\xAF"), "??");       // overlong
  EXPECT_EQ(from_utf8("\xED\xA0\x80x"), "???x");  // surrogate
}

TEST(Cp860, UpperCase) {
  EXPECT_EQ(upper(cp860("joão da conceição")), cp860("JOÃO DA CONCEIÇÃO"));
  EXPECT_EQ(upper_ascii(cp860("joão ç")), cp860("JOãO ç"));
  EXPECT_EQ(upper(cp860("ñúó")), cp860("ÑÚÓ"));
}

}  // namespace
}  // namespace runtime::codepage
