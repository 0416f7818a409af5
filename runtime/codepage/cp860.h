#pragma once
// Code page 860 (MS-DOS Portuguese): the byte set the tables, screen and
// printouts hold. Data stay in these bytes; conversion to Unicode happens only
// at the terminal and in files meant for other programs.
//
// Source texts are written in UTF-8 and become code-page-860 bytes once, with
// cp860("Versão").

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime::codepage {

// The Unicode code point a code-page-860 byte stands for. Bytes 0x00-0x1F and
// 0x7F are the usual control codes and map to themselves.
char32_t to_unicode(std::uint8_t byte);

// What the screen shows for a byte: as to_unicode, but the control bytes
// 0x01-0x1F and 0x7F show their OEM pictures (☺ ► ▲ ▼ ⌂ ...) and 0x00 a blank.
char32_t glyph(std::uint8_t byte);

// The code-page-860 byte for a code point, or '?' when the page has none.
// The OEM pictures of the control bytes (► ▲ ...) map to those bytes.
std::uint8_t from_unicode(char32_t cp);
// True when the code point has a byte in the page.
bool has_byte(char32_t cp);

// UTF-8 text to code-page-860 bytes; characters the page lacks become '?',
// malformed UTF-8 bytes become '?'.
std::string from_utf8(std::string_view utf8);
// Code-page-860 bytes to UTF-8.
std::string to_utf8(std::string_view cp860);

// Shorthand for screen texts written in the source: cp860("Versão").
inline std::string cp860(std::string_view utf8) { return from_utf8(utf8); }

// Upper case within the page: a-z, and the accented letters that have an
// upper-case form in the page (ç -> Ç, ã -> Ã, ...). upper_ascii touches a-z only
// (the UPPER() of index keys).
std::uint8_t upper(std::uint8_t byte);
std::string upper(std::string_view cp860);
std::string upper_ascii(std::string_view cp860);

// Decodes one UTF-8 sequence starting at s[i]; advances i. Returns U+FFFD for a
// malformed or truncated sequence (advancing one byte).
char32_t decode_utf8(std::string_view s, std::size_t& i);
void append_utf8(std::string& out, char32_t cp);

}  // namespace runtime::codepage
