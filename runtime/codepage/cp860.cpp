#include "runtime/codepage/cp860.h"

#include <array>
#include <unordered_map>

namespace runtime::codepage {
namespace {

// Bytes 0x80-0xFF of code page 860.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E3, 0x00E0, 0x00C1, 0x00E7,
    0x00EA, 0x00CA, 0x00E8, 0x00CD, 0x00D4, 0x00EC, 0x00C3, 0x00C2,
    0x00C9, 0x00C0, 0x00C8, 0x00F4, 0x00F5, 0x00F2, 0x00DA, 0x00F9,
    0x00CC, 0x00D5, 0x00DC, 0x00A2, 0x00A3, 0x00D9, 0x20A7, 0x00D3,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00D2, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The pictures the OEM screen shows for bytes 0x00-0x1F (and 0x7F at index 32).
constexpr std::array<char32_t, 33> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x2302,
};

const std::unordered_map<char32_t, std::uint8_t>& reverse_map() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, std::uint8_t>;
    for (int b = 1; b < 0x20; ++b) (*m)[kControlGlyphs[b]] = static_cast<std::uint8_t>(b);
    (*m)[kControlGlyphs[32]] = 0x7F;
    for (int b = 0; b < 0x80; ++b) (*m)[static_cast<char32_t>(b)] = static_cast<std::uint8_t>(b);
    for (int b = 0; b < 0x80; ++b) (*m)[kHigh[b]] = static_cast<std::uint8_t>(0x80 + b);
    return m;
  }();
  return *map;
}

// Lower-case byte -> upper-case byte for the letters that have both in the page.
constexpr std::pair<std::uint8_t, std::uint8_t> kCasePairs[] = {
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x83, 0x8F},  // â Â
    {0x84, 0x8E},  // ã Ã
    {0x85, 0x91},  // à À
    {0xA0, 0x86},  // á Á
    {0x88, 0x89},  // ê Ê
    {0x8A, 0x92},  // è È
    {0xA1, 0x8B},  // í Í
    {0x93, 0x8C},  // ô Ô
    {0x8D, 0x98},  // ì Ì
    {0x94, 0x99},  // õ Õ
    {0x95, 0xA9},  // ò Ò
    {0xA3, 0x96},  // ú Ú
    {0x97, 0x9D},  // ù Ù
    {0xA2, 0x9F},  // ó Ó
    {0xA4, 0xA5},  // ñ Ñ
};

}  // namespace

char32_t to_unicode(std::uint8_t byte) {
  return byte < 0x80 ? static_cast<char32_t>(byte) : kHigh[byte - 0x80];
}

char32_t glyph(std::uint8_t byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte == 0x7F) return kControlGlyphs[32];
  return to_unicode(byte);
}

bool has_byte(char32_t cp) { return reverse_map().count(cp) != 0; }

std::uint8_t from_unicode(char32_t cp) {
  const auto& m = reverse_map();
  auto it = m.find(cp);
  return it == m.end() ? static_cast<std::uint8_t>('?') : it->second;
}

char32_t decode_utf8(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = b0 >= 0xF0 && b0 < 0xF8 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are malformed.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = decode_utf8(utf8, i);
    out += static_cast<char>(cp == 0xFFFD ? '?' : from_unicode(cp));
  }
  return out;
}

std::string to_utf8(std::string_view cp860) {
  std::string out;
  out.reserve(cp860.size() * 2);
  for (char c : cp860) append_utf8(out, to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::uint8_t upper(std::uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 32);
  for (auto [lo, up] : kCasePairs)
    if (byte == lo) return up;
  return byte;
}

std::string upper(std::string_view cp860) {
  std::string out(cp860);
  for (char& c : out) c = static_cast<char>(upper(static_cast<std::uint8_t>(c)));
  return out;
}

std::string upper_ascii(std::string_view cp860) {
  std::string out(cp860);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace runtime::codepage
