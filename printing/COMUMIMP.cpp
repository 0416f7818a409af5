#include "printing/COMUMIMP.h"

#include <cctype>
#include <string>

#include "common/utilities.h"
#include "common/diagnostics.h"
#include "printing/cups.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/settings.h"
#include "store/report.h"
#include "runtime/codepage/cp860.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::table::WorkArea;

constexpr int kConfimp = number(Table::kConfimp);


}  // namespace

std::string default_printer_name(Context& ctx) {
  if (ctx.system.default_printer) return ctx.system.default_printer();
  return printing::cups_default_destination();
}

std::string MONTASTRG(Context& ctx, std::string_view sequence) {
  std::string s(sequence);
  std::size_t from = 0;
  for (;;) {
    const auto lt = s.find('<', from);
    if (lt == std::string::npos) break;
    if (lt + 5 > s.size()) break;  // no room for "<xxx>": stands for itself
    std::string code = s.substr(lt + 1, 3);
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "ESC") code = "027";
    if (code == "###") {
      ctx.printing.TEM_LASER = 1;
      s.replace(lt, 5, "###");
      from = lt + 3;
      continue;
    }
    int value = 0;
    for (char c : code) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      value = value * 10 + (c - '0');
    }
    s.replace(lt, 5, std::string(1, static_cast<char>(value & 0xFF)));
    from = lt + 1;  // a decoded "<" (byte 60) is not read again
  }
  // Without any "<" the stored text loses its padding; a decoded sequence
  // keeps its bytes, but not the padding of the field.
  return trim(s);
}

bool printer_row(Context& ctx) {
  if (!ABERTURA(ctx, Table::kConfimp)) return false;
  WorkArea& area = ctx.engine.area(kConfimp);
  if (!area.used()) return false;
  ctx.engine.select(kConfimp);
  auto found = area.seek(Value{ctx.folders.NUSU});
  if (found && *found) return true;
  RowContext values = row_context(ctx);
  values.default_printer = ctx.printing.NOMEREDE;
  if (runtime::Status s = append_default_row(ctx, layout_of(Table::kConfimp), values); !s) {
    // A lock not obtained has left ADD_REC's message on the status line.
    if (s.code() != runtime::StatusCode::kLocked)
      tell_write_failure(ctx, s, layout_of(Table::kConfimp).base,
                         runtime::codepage::cp860("Não foi possível criar a configuração da impressora em "));
    return false;
  }
  return true;
}

bool CRIA_SEQ(Context& ctx) {
  CallFrame frame(ctx, "CRIA_SEQ", __LINE__, __FILE__);
  ctx.printing.TEM_LASER = 0;
  ctx.printing.STRING0.clear();
  ctx.printing.STRING1.clear();
  ctx.printing.STRING2.clear();
  ctx.printing.STRING3.clear();
  ctx.printing.STRING4.clear();
  if (!ABERTURA(ctx, Table::kConfimp)) return false;
  ctx.printing.NOMEREDE = default_printer_name(ctx);
  if (!printer_row(ctx)) return false;
  WorkArea& area = ctx.engine.area(kConfimp);
  if (trim(field_text(area, "NOMEREDE")) != ctx.printing.NOMEREDE) {
    // The default printer of the system may have changed since the row was
    // written; the row follows it when it can be locked at once.
    store_row(ctx, default_printer_binding(), ctx.printing,
              runtime::codepage::cp860("A impressora padrão não foi gravada na configuração."), 0.5);
  }
  ctx.printing.STRING0 = MONTASTRG(ctx, trim(field_text(area, "SEQ0")));
  ctx.printing.STRING1 = MONTASTRG(ctx, trim(field_text(area, "SEQ1")));
  ctx.printing.STRING2 = MONTASTRG(ctx, trim(field_text(area, "SEQ2")));
  const std::string seq3 = trim(field_text(area, "SEQ3"));
  if (const auto cut = seq3.find("//"); cut != std::string::npos) {
    ctx.printing.STRING3 = MONTASTRG(ctx, seq3.substr(0, cut));
    ctx.printing.STRING4 = MONTASTRG(ctx, seq3.substr(cut + 2));
  } else {
    ctx.printing.STRING3 = MONTASTRG(ctx, seq3);
    ctx.printing.STRING4.clear();
  }
  return true;
}

}  // namespace zep
