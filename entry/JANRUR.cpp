#include "entry/JANRUR.h"

#include <string>
#include <string_view>

#include "common/windows.h"
#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

using runtime::codepage::cp860;

constexpr int kSlot = 7;
constexpr int kTop = 6, kLeft = 20, kBottom = 21, kRight = 69;
constexpr int kWidth = kRight - kLeft + 1;   // 50
constexpr int kHeight = kBottom - kTop + 1;  // 16

// The large digits, six rows of seven cells each (UTF-8).
constexpr std::string_view kTwo[] = {"╔═════╗", "╚═══╗ ║", "╔═══╝ ║", "║ ╔═══╝", "║ ╚═══╗", "╚═════╝"};
constexpr std::string_view kZero[] = {"╔═════╗", "║ ╔═╗ ║", "║ ║ ║ ║", "║ ║ ║ ║", "║ ╚═╝ ║", "╚═════╝"};
constexpr std::string_view kNine[] = {"╔═════╗", "║ ╔═╗ ║", "║ ╚═╝ ║", "╚═══╗ ║", "╔═══╝ ║", "╚═════╝"};
constexpr int kDigitRows = 6;
constexpr int kDigitsTop = 4;  // window row (from 0) of the digits' top
constexpr int kGap = 3;

// A row of the window: blanks in the text colour, box characters in the
// frame colour. `cp` is code page 860, exactly kWidth cells.
std::string coloured(const std::string& cp) {
  std::string out;
  bool frame = false;
  for (char c : cp) {
    const bool box = c != ' ';
    if (box != frame) {
      out += box ? kColour2 : kColour1;
      frame = box;
    }
    out += c;
  }
  if (frame) out += kColour1;
  return out;
}

std::string centred(const std::string& cp) {
  const int pad = (kWidth - static_cast<int>(cp.size())) / 2;
  std::string row(static_cast<std::size_t>(pad > 0 ? pad : 0), ' ');
  row += cp;
  row.resize(kWidth, ' ');
  return row;
}

}  // namespace

void draw_title_screen(Context& ctx) {
  DEFINEJAN(ctx, kSlot, ctx.colours.COR_ENCHE, ctx.colours.COR_TEL2, ctx.colours.COR_TEL1, kTop, kLeft, kBottom, kRight, WindowKind::kPlain);
  ABREJAN(ctx, kSlot);
  std::string text;
  const std::string blank_row(kWidth, ' ');
  for (int r = 0; r < kHeight - 1; ++r) {
    const int d = r - kDigitsTop;
    if (d < 0 || d >= kDigitRows) {
      text += blank_row;
      continue;
    }
    std::string digits = cp860(kTwo[d]) + std::string(kGap, ' ') + cp860(kZero[d]) + std::string(kGap, ' ') +
                         cp860(kZero[d]) + std::string(kGap, ' ') + cp860(kNine[d]);
    text += coloured(centred(digits));
  }
  text += centred(cp860("Terminal ") + ctx.folders.NUSU + cp860("   ZEP Versão ") + ctx.folders.VERSAO);
  ESCRJAN(ctx, kSlot, text);
}

}  // namespace zep
