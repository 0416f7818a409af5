/*
 * Renders a character-printer stream as a PDF with one A4 page per sheet. Layout walks the bytes
 * as a print head would, tracking line, column, point offset and pitch. It groups each sheet's
 * printable bytes into runs that carry their start and pitch, and hands every finished sheet to a
 * callback. build's callback adds a page and draws each line through draw_line, which places the
 * runs, shrinks an overwide line and sizes the monospaced font so that one advance is one column.
 * render_pdf_bytes saves the libharu document to memory, render_pdf writes it to a temporary file
 * renamed over the target, and libharu failures reach a caller-owned string through on_error.
 */
#include "printing/pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "runtime/codepage/cp860.h"

namespace zep::printing {
namespace {

constexpr double kSheetWidth = 595.0;   // A4, points
constexpr double kSheetHeight = 842.0;
constexpr double kPrintWidth = 559.0;   // 18 points of margin each side
constexpr double kLeft = (kSheetWidth - kPrintWidth) / 2;
constexpr double kLineHeight = 12.0;    // 6 lines per inch
constexpr int kLinesPerSheet = 66;
// (842 − 66 × 12) / 2 = 25 points of blank paper above the first line and below the last.
constexpr double kTop = (kSheetHeight - kLinesPerSheet * kLineHeight) / 2;
constexpr double kBaseline = 9.5;       // from the top of a line
constexpr int kNormalColumns = 80;
constexpr int kCondensedColumns = 137;
// A font size of column width / kAdvance makes each glyph advance exactly one column: normal
// 6.9875 / 0.602 ≈ 11.6 points, condensed 4.08 / 0.602 ≈ 6.78 points.
constexpr double kAdvance = 1233.0 / 2048.0;  // DejaVu Sans Mono's advance, in em

enum class Pitch { kNormal, kCondensed };

double column_width(Pitch p) { return kPrintWidth / (p == Pitch::kNormal ? kNormalColumns : kCondensedColumns); }

// Characters printed from one place in one pitch.
struct Run {
  int column = 0;      // columns of its pitch from the left edge (auto lines: always)
  double x = 0;        // points from the left edge (lines with known pitches)
  Pitch pitch = Pitch::kNormal;
  std::string text;    // code-page-860 bytes
};

struct Line {
  std::vector<Run> runs;
  int widest = 0;      // columns reached (auto lines)
};

struct Sheet {
  // Pre-sized to all 66 lines, so put can index by line_ directly; line_ stays below 66 because an
  // LF that reaches 66 ends the sheet first.
  std::vector<Line> lines = std::vector<Line>(kLinesPerSheet);
  bool printed = false;  // holds at least one character
};

// Turns the stream into sheets of positioned runs, handing each finished
// sheet to `done` (one sheet is held at a time).
class Layout {
 public:
  using Done = std::function<void(const Sheet&, bool automatic)>;
  Layout(const PdfPitch& pitch, Done done)
      : pitch_(pitch), automatic_(pitch.normal.empty() && pitch.condensed.empty()), done_(std::move(done)) {}

  void run(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) i = step(s, i);
    // Flushes a sheet holding text, or a blank one when none was handed over yet, so an empty
    // stream still gives one page, while the fresh sheet a final FF leaves is dropped.
    if (sheet_.printed || sheets_ == 0) end_sheet();
  }

 private:
  std::size_t step(std::string_view s, std::size_t i) {
    const std::string_view rest = s.substr(i);
    const bool to_condensed = !pitch_.condensed.empty() && rest.starts_with(pitch_.condensed);
    const bool to_normal = !pitch_.normal.empty() && rest.starts_with(pitch_.normal);
    if (to_condensed || to_normal) {
      // When one sequence is a prefix of the other, both match here; the longer one is taken, and
      // condensed wins a tie.
      const bool condensed = to_condensed && (!to_normal || pitch_.condensed.size() >= pitch_.normal.size());
      current_ = condensed ? Pitch::kCondensed : Pitch::kNormal;
      // A pitch change starts a new run so each run has one pitch; column_ and x_ carry on
      // unchanged.
      run_ = nullptr;
      return i + (condensed ? pitch_.condensed.size() : pitch_.normal.size());
    }
    const auto byte = static_cast<unsigned char>(s[i]);
    switch (byte) {
      case '\n':
        run_ = nullptr;
        // LF leaves column_ and x_ as they are; only CR returns the head to the left edge.
        if (++line_ == kLinesPerSheet) end_sheet();
        break;
      case '\r':
        run_ = nullptr;
        column_ = 0;
        x_ = 0;
        break;
      case '\f':
        end_sheet();
        break;
      case 27:
        return skip_escape(s, i);
      default:
        // Bytes 128 and up print as code-page-860 characters; other control bytes and DEL neither
        // print nor move the head.
        if (byte >= 32 && byte != 127) put(s[i]);
        break;
    }
    return i + 1;
  }

  std::size_t skip_escape(std::string_view s, std::size_t i) {
    run_ = nullptr;
    ++i;
    // An intermediate byte (0x21–0x2F) opens a longer command, skipped through its final byte: ESC
    // & l 1 O ends after the O (0x4F), the lower-case l being outside 0x40–0x5E; with no final
    // byte the rest of the stream is skipped.
    if (i < s.size() && s[i] >= 0x21 && s[i] <= 0x2F) {
      while (++i < s.size())
        if (s[i] >= 0x40 && s[i] <= 0x5E) return i + 1;
      return i;
    }
    // Otherwise ESC and the one byte after it, e.g. ESC E; an ESC as the last byte consumes only
    // itself.
    return std::min(i + 1, s.size());
  }

  void put(char c) {
    Line& line = sheet_.lines[line_];
    if (run_ == nullptr) {
      // Both column_ and x_ are kept: automatic mode places runs by column, known pitches by
      // points, since mixed pitches make columns uneven.
      line.runs.push_back(Run{.column = column_, .x = x_, .pitch = current_, .text = {}});
      // run_ points at the back of line.runs and a push_back may move that vector, so runs are
      // only added while run_ is null, and every line, sheet or pitch change clears it.
      run_ = &line.runs.back();
    }
    run_->text.push_back(c);
    ++column_;
    x_ += column_width(current_);
    line.widest = std::max(line.widest, column_);
    sheet_.printed = true;
  }

  void end_sheet() {
    done_(sheet_, automatic_);
    ++sheets_;
    sheet_ = Sheet{};
    line_ = 0;
    run_ = nullptr;
  }

  const PdfPitch& pitch_;
  const bool automatic_;
  Done done_;
  int sheets_ = 0;  // handed over so far
  Sheet sheet_;
  Run* run_ = nullptr;  // the run the next character joins, or none
  int line_ = 0;
  int column_ = 0;
  double x_ = 0;
  Pitch current_ = Pitch::kNormal;
};

// Keeps only the first failure in the string given as user data, so a later error cannot hide the
// cause.
void on_error(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  auto* first = static_cast<std::string*>(data);
  if (first->empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "libharu error 0x%04X (detail %u)", static_cast<unsigned>(error),
                  static_cast<unsigned>(detail));
    *first = text;
  }
}

void draw_line(HPDF_Page page, HPDF_Font font, const Line& line, int index, bool automatic) {
  if (line.runs.empty()) return;
  // Where each run starts and how wide its columns are, before fitting.
  double extent = 0;
  // In automatic mode the whole line takes one pitch, condensed once it reaches 81 columns.
  const Pitch line_pitch = line.widest > kNormalColumns ? Pitch::kCondensed : Pitch::kNormal;
  std::vector<std::pair<double, double>> place;  // x, column width
  place.reserve(line.runs.size());
  for (const Run& r : line.runs) {
    const double w = column_width(automatic ? line_pitch : r.pitch);
    const double x = automatic ? r.column * w : r.x;
    place.emplace_back(x, w);
    extent = std::max(extent, x + w * static_cast<double>(r.text.size()));
  }
  // Shrinks positions and glyphs together: 90 normal columns end at 628.9 points, so scale = 559 /
  // 628.9 ≈ 0.889.
  const double scale = extent > kPrintWidth ? kPrintWidth / extent : 1.0;
  const double y = kSheetHeight - kTop - index * kLineHeight - kBaseline;
  for (std::size_t i = 0; i < line.runs.size(); ++i) {
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(place[i].second * scale / kAdvance));
    const std::string utf8 = runtime::codepage::to_utf8(line.runs[i].text);
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(kLeft + place[i].first * scale), static_cast<HPDF_REAL>(y),
                      utf8.c_str());
  }
}

// Builds the document; the caller saves it and frees it.
runtime::Result<HPDF_Doc> build(std::string_view stream, const PdfPitch& pitch, std::string& error) {
  const std::string font_path = pdf_font_path();
  if (font_path.empty()) return runtime::Status::not_found("the PDF font (fonts-dejavu-core) is not installed");
  // error must outlive pdf, since the handler writes to it for the document's whole life.
  HPDF_Doc pdf = HPDF_New(on_error, &error);
  if (pdf == nullptr) return runtime::Status::io_error("cannot start a PDF document");
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(pdf);
  const char* name = HPDF_LoadTTFontFromFile(pdf, font_path.c_str(), HPDF_TRUE);
  HPDF_Font font = name != nullptr ? HPDF_GetFont(pdf, name, "UTF-8") : nullptr;
  if (font == nullptr) {
    HPDF_Free(pdf);
    return runtime::Status::io_error("cannot load the PDF font " + font_path + ": " + error);
  }
  Layout layout(pitch, [&](const Sheet& sheet, bool automatic) {
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    if (!sheet.printed) return;
    HPDF_Page_BeginText(page);
    for (int i = 0; i < kLinesPerSheet; ++i) draw_line(page, font, sheet.lines[i], i, automatic);
    HPDF_Page_EndText(page);
  });
  layout.run(stream);
  // Drawing calls report failures only through on_error, so the string is checked once the whole
  // stream is laid out.
  if (!error.empty()) {
    HPDF_Free(pdf);
    return runtime::Status::io_error("cannot lay out the PDF: " + error);
  }
  return pdf;
}

}  // namespace

std::string pdf_font_path() {
  static const char* const kPlaces[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
      "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
  };
  for (const char* p : kPlaces) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

runtime::Result<std::string> render_pdf_bytes(std::string_view stream, const PdfPitch& pitch) {
  std::string error;
  auto pdf = build(stream, pitch, error);
  if (!pdf) return pdf.status();
  std::string bytes;
  // The buffer is sized from the memory stream, the stream is rewound before reading, and size
  // comes back as the bytes actually read.
  if (HPDF_SaveToStream(*pdf) == HPDF_OK) {
    bytes.resize(HPDF_GetStreamSize(*pdf));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ResetStream(*pdf);
    HPDF_ReadFromStream(*pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    bytes.resize(size);
  }
  HPDF_Free(*pdf);
  if (!error.empty()) return runtime::Status::io_error("cannot write the PDF: " + error);
  return bytes;
}

runtime::Status render_pdf(std::string_view stream, const PdfPitch& pitch, const std::string& path) {
  auto bytes = render_pdf_bytes(stream, pitch);
  if (!bytes) return bytes.status();
  // Written beside the target so the rename stays in one directory and path holds either the old
  // file or the complete new one.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return runtime::Status::io_error("cannot write " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return runtime::Status::io_error("cannot write " + path + ": " + ec.message());
  }
  return runtime::Status::ok();
}

}  // namespace zep::printing
