#pragma once
// A PDF of a print stream, laid out as a character printer would print it,
// for people who would rather look than print.
//
// The sheet is A4 portrait with 66 lines of 12 points (6 lines per inch), a
// printable width of 559 points and a monospaced font (DejaVu Sans Mono,
// embedded) in two pitches: normal, 80 columns across, and condensed, 137
// columns across. The stream's bytes move the head as on paper:
//   LF        next line (past the 66th, a new sheet, as continuous paper does)
//   CR        back to the left edge (text after it overprints)
//   FF        the sheet ends; a sheet is started by the next byte that is
//             not FF, so a final FF (or FF CR) leaves no blank last sheet
//   normal / condensed sequence (STRING0 / STRING1, when not empty)
//             switch the pitch from there on, across lines, as the printer
//             does; with neither known, each line takes the normal pitch
//             when it fits 80 columns and the condensed pitch otherwise
//   ESC ...   other printer commands are skipped: ESC with an intermediate
//             byte (& ( ) *) up to the upper-case letter that ends it, else
//             ESC and the one byte after it
//   other control bytes print nothing and do not move the head
//   bytes 32 and up are code-page-860 characters, each one column wide
// A line still wider than the sheet is scaled down to fit.

#include <string>
#include <string_view>

#include "runtime/base/status.h"

namespace zep::printing {

struct PdfPitch {
  std::string normal;     // STRING0
  std::string condensed;  // STRING1
};

// The embedded font's file, from fonts-dejavu-core; "" when not installed.
std::string pdf_font_path();

// Renders `stream` (code-page-860 bytes) into the PDF file `path` (written
// to a temporary name beside it, then renamed over it).
runtime::Status render_pdf(std::string_view stream, const PdfPitch& pitch, const std::string& path);

// The same into memory (nodosimp sends it to the print server).
runtime::Result<std::string> render_pdf_bytes(std::string_view stream, const PdfPitch& pitch);

}  // namespace zep::printing
