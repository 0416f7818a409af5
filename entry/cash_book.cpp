// The cash book (mode 5 of the list editor) and its repetitive lines (mode
// 17): their shapes and the cash book's keys.

#include "entry/cash_book.h"

#include <string>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "entry/list_keys.h"
#include "entry/list_run.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Date;
using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::browse::Step;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

Date date_of(WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  return v && runtime::is_date(*v) ? std::get<Date>(*v) : Date();
}

// The cash book's keys and the sums page 2 is told about, with their state
// while the list is open.
class CashBookKeys final : public ListKeys {
 public:
  void bind(ListRun& run, Browse& b) override;
  void opening(ListRun& run) override;
  void leaving(ListRun& run) override;
  bool again(ListRun& run) override;
  void locking(ListRun& run) override { before_ = entry(run); }
  void written(ListRun& run) override { changed(run, {.refill_page = false, .before = before_, .after = entry(run)}); }
  void deleted(ListRun& run) override {
    changed(run, {.refill_page = false, .before = before_, .after = std::nullopt});
  }
  std::optional<Verdict> check(ListRun& run, const std::string& field, Value& v) override {
    if (field != "DT_LC") return std::nullopt;
    return Verdict(cash_date_accepted(run.ctx(), v));
  }

 private:
  static void filter(ListRun& run);
  static std::optional<CashEntry> entry(ListRun& run);
  void changed(ListRun& run, CashBookChange change);
  Step reorder(ListRun& run, Browse& b, bool add);
  Step subtotal(ListRun& run, Browse& b, bool end);
  bool store_line(ListRun& run);
  Step lines(ListRun& run, Browse& b);

  // The subtotal marks (record and description).
  struct Mark {
    std::uint32_t recno = 0;
    std::string descr;
  };
  Mark start_, end_;
  // After a transfer: the type to show next and the entry made.
  std::optional<char> switch_to_;
  std::uint32_t transferred_entry_ = 0;
  // The entry as it was when its lock was taken for a write or a deletion.
  std::optional<CashEntry> before_;
};

}  // namespace

bool cash_date_accepted(Context& ctx, const Value& date) {
  const runtime::Date* d = std::get_if<runtime::Date>(&date);
  if (d == nullptr || d->empty() || d->year() == kCalendarYear) return true;
  const std::string year = std::to_string(kCalendarYear);
  MENS(ctx, MessageMode::kWaitKey,
       cp860("Data fora do ano-calendário de " + year + ". Informe uma data de " + year + "."));
  return false;
}

std::string cash_heading(char type) {
  return cp860(type == 'C' ? "Descrição do Rendimento" : "Descrição da Despesa ou Custeio");
}

namespace {

// The key of an order on the cash-book column (0 Data, 1 description,
// 2 Valor, 3 Nº Imov); Alt-+ joins it to the order in force with "+".
std::string cash_book_order_key(int column) {
  switch (column) {
    case 0: return "DTOS(DT_LC)";
    case 1: return "upper(DESCR)";
    case 2: return "str(VALOR)";
    case 3: return "str(NROIMO)";
    default: return {};
  }
}

void CashBookKeys::filter(ListRun& run) {
  const char type = run.shape().type;
  run.area().set_filter([type](WorkArea& a) {
    const std::string t = field_text(a, "TIPOCR");
    return !t.empty() && t[0] == type;
  });
}

// The entry the cash book's area stands on; nullopt at its end.
std::optional<CashEntry> CashBookKeys::entry(ListRun& run) {
  WorkArea& area = run.area();
  if (area.eof()) return std::nullopt;
  const std::string type = field_text(area, "TIPOCR");
  return CashEntry{date_of(area, "DT_LC"), field_number(area, "VALOR"),
                   static_cast<int>(field_number(area, "NROIMO")), type.empty() ? ' ' : type[0]};
}

// The sums see the whole cash book: the type filter is lifted meanwhile.
void CashBookKeys::changed(ListRun& run, CashBookChange change) {
  before_.reset();
  if (!run.services().cash_book_changed) return;
  WorkArea& area = run.area();
  const std::uint32_t at = area.recno();
  area.clear_filter();
  run.services().cash_book_changed(change);
  run.ctx().engine.select(area.number());
  filter(run);
  (void)area.go_to(at);
}

void CashBookKeys::opening(ListRun& run) {
  WorkArea& area = run.area();
  filter(run);
  (void)area.go_top();
  start_ = {area.eof() ? 0 : area.recno(), area.eof() ? std::string() : field_text(area, "DESCR")};
  changed(run, {.refill_page = true, .before = std::nullopt, .after = std::nullopt});
}

void CashBookKeys::leaving(ListRun& run) {
  if (run.from_assets()) changed(run, {.refill_page = true, .before = std::nullopt, .after = std::nullopt});
  run.area().clear_filter();
}

// After a transfer the list shows the transferred entry's type.
bool CashBookKeys::again(ListRun& run) {
  if (!switch_to_) return false;
  ListSpec& shape = run.shape();
  shape.type = *switch_to_;
  shape.columns[1].heading = cash_heading(shape.type);
  switch_to_.reset();
  filter(run);
  (void)run.area().go_to(transferred_entry_);
  return true;
}

Step CashBookKeys::reorder(ListRun& run, Browse& b, bool add) {
  WorkArea& area = run.area();
  const std::string column = cash_book_order_key(b.column());
  if (column.empty()) return Step::kContinue;
  std::string key = column;
  if (add) {
    if (area.order() == 0) return Step::kContinue;
    key = area.order_key() + "+" + column;
  }
  std::string path = area.path();
  if (const auto dot = path.find_last_of('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
    path.resize(dot);
  path += ".cdx";
  const std::uint32_t at = b.record();
  runtime::Status s = area.close_indexes();
  if (s) {
    // The filter is lifted so that the index holds every entry.
    area.clear_filter();
    auto order = area.index_on(key, path);
    filter(run);
    s = order ? area.set_order(*order) : order.status();
  }
  if (!s) ALERT(run.ctx(), cp860("Não foi possível ordenar o livro caixa: ") + s.message());
  b.go_to_record(at);
  return Step::kRedraw;
}

Step CashBookKeys::subtotal(ListRun& run, Browse& b, bool end) {
  WorkArea& area = run.area();
  const std::uint32_t at = b.record();
  if (at == 0) return Step::kContinue;
  (void)area.go_to(at);
  Mark& mark = end ? end_ : start_;
  mark = {at, field_text(area, "DESCR")};
  if (!end) return Step::kContinue;
  double sum = 0;
  bool started = false;
  for (auto s = area.go_top(); s && !area.eof(); s = area.skip(1)) {
    const std::uint32_t r = area.recno();
    if (!started && r == start_.recno && field_text(area, "DESCR") == start_.descr) started = true;
    if (!started) continue;
    sum += field_number(area, "VALOR");
    if (r == end_.recno) break;
  }
  MensOptions o;
  o.row = 21;
  o.column = std::string("C");
  MENS(run.ctx(), 11, "SUBTOTAL=" + runtime::picture::format(Value(sum), kAmount), o);
  b.go_to_record(at);
  return Step::kRedraw;
}

// Ctrl-Enter on an entry: its description and type become a repetitive
// line unless one with that description exists.
bool CashBookKeys::store_line(ListRun& run) {
  Context& ctx = run.ctx();
  WorkArea& entry = run.area();
  const int lines_area = number(Table::kAuxcaixa);
  WorkArea& lines = ctx.engine.area(lines_area);
  if (!lines.used()) return false;
  std::string descr = field_text(entry, "DESCR");
  const std::string type = field_text(entry, "TIPOCR");
  const int index = lines.field_index("DESCR");
  if (index >= 0) descr.resize(lines.fields()[static_cast<std::size_t>(index)].length, ' ');
  if (lines.order() > 0) {
    auto found = lines.seek(Value(descr));
    if (found && *found) return false;
  } else {
    for (auto s = lines.go_top(); s && !lines.eof(); s = lines.skip(1))
      if (field_text(lines, "DESCR") == descr) return false;
  }
  const bool added = append_repetitive_line(ctx, lines_area);
  bool stored = false;
  if (added) {
    runtime::Status s = lines.put("DESCR", Value(descr));
    if (s) s = lines.put("TIPOCR", Value(type));
    if (!s) {
      // No blank line is left behind.
      note_unmended(ctx, lines.delete_record(), "blank repetitive line dropped after its values were refused");
    }
    stored = s.is_ok();
    if (runtime::Status u = lines.unlock(); s && !u) s = u;
    if (s) s = lines.commit();
    if (!s) {
      stored = false;
      run.failed(s);
    }
  }
  ctx.engine.select(entry.number());
  return stored;
}

// Alt-F2: the repetitive lines over the cash book; a line transferred
// becomes a new entry dated as the entry under the cursor.
Step CashBookKeys::lines(ListRun& run, Browse& b) {
  Context& ctx = run.ctx();
  WorkArea& area = run.area();
  Date date;
  if (b.record() != 0) {
    (void)area.go_to(b.record());
    date = date_of(area, "DT_LC");
  }
  const int lines_area = number(Table::kAuxcaixa);
  WorkArea& lines = ctx.engine.area(lines_area);
  if (!lines.used()) return Step::kContinue;
  ctx.engine.select(lines_area);
  ListResult r = EDITA(ctx, cash_lines_list(run.shape().type), run.services());
  ctx.engine.select(area.number());
  if (!r.transferred) return Step::kRedraw;
  (void)lines.go_to(r.line);
  const std::string descr = field_text(lines, "DESCR");
  std::string type = field_text(lines, "TIPOCR");
  if (type != "C" && type != "D") type = std::string(1, run.shape().type);
  // The entry is created with the line's type.
  const char was = run.shape().type;
  run.shape().type = type[0];
  const bool made = run.create(area);
  run.shape().type = was;
  if (!made) return Step::kRedraw;
  runtime::Status s = area.put("DT_LC", Value(date));
  if (s) s = area.put("DESCR", Value(descr));
  if (!s) {
    // No entry is left without its date and description.
    note_unmended(ctx, area.delete_record(), "new cash-book entry dropped after its values were refused");
  }
  transferred_entry_ = area.recno();
  if (runtime::Status u = area.unlock(); s && !u) s = u;
  if (!s) {
    run.failed(s);
    return Step::kRedraw;
  }
  switch_to_ = type[0];
  changed(run, {.refill_page = false, .before = std::nullopt, .after = entry(run)});
  return Step::kExit;
}

void CashBookKeys::bind(ListRun& run, Browse& b) {
  b.bind(Key::alt('O'), [this, &run](Browse& br, const Key&) { return reorder(run, br, false); });
  for (char c : {'+', '='})
    b.bind(Key::alt(c), [this, &run](Browse& br, const Key&) { return reorder(run, br, true); });
  b.bind(Key::alt('2'), [this, &run](Browse& br, const Key&) { return subtotal(run, br, false); });
  b.bind(Key::alt('3'), [this, &run](Browse& br, const Key&) { return subtotal(run, br, true); });
  b.bind(Key::plain(KeyCode::kCtrlEnter), [this, &run](Browse& br, const Key&) {
    if (br.record() == 0) return Step::kContinue;
    (void)run.area().go_to(br.record());
    store_line(run);  // the list itself is as it was
    return Step::kContinue;
  });
  b.bind(Key::alt_function(2), [this, &run](Browse& br, const Key&) { return lines(run, br); });
}

// "Tipo" of a repetitive line takes "C" or "D"; anything else is told and
// becomes the list's type.
class LineType final : public ListKeys {
 public:
  std::optional<Verdict> check(ListRun& run, const std::string& field, Value& v) override {
    std::string* text = std::get_if<std::string>(&v);
    if (field != "TIPOCR" || !text) return std::nullopt;
    if (*text != "C" && *text != "D") {
      MENS(run.ctx(), 11, cp860("Informe com a letra C se Receita ou D se Despesas"));
      *text = std::string(1, run.shape().type);
    }
    return Verdict(true);
  }
};

Column column(const char* heading, const char* field, const char* picture) {
  return Column{.heading = cp860(heading), .field = field, .picture = picture};
}

}  // namespace

ListSpec cash_book_list(char type) {
  ListSpec s;
  s.mode = 5;
  s.columns = {column("Data", "DT_LC", "@D"), {.heading = cash_heading(type), .field = "DESCR", .picture = "@S44"},
               column("Valor ", "VALOR", kAmount), column("Nº Imov", "NROIMO", "@Z 99")};
  s.top = 5, s.left = 1, s.bottom = 18, s.right = 79;
  s.slot = 2;
  s.enter_last = 3;
  s.footer = cp860("Alt F2=Tela Auxiliar Alt O=Ordena Alt + mais ordem ALT 2/ALT 3 SubTotal");
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.declaration_key = true;
  s.type_field = "TIPOCR";
  s.type = type;
  s.lock_wait = 1;  // an entry waits a second for its record
  s.keys = {std::make_shared<CashBookKeys>()};
  return s;
}

ListSpec cash_lines_list(char type) {
  ListSpec s;
  s.mode = 17;
  s.columns = {{.heading = cash_heading(type), .field = "DESCR", .picture = "@S44"}, column("Tipo", "TIPOCR", "@!")};
  s.top = 3, s.left = 4, s.bottom = 14, s.right = 56;
  s.slot = 3;
  s.enter_last = 1;
  s.footer = cp860("Anote dados repetitivos do livro caixa - Ctrl Enter transfere a linha");
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.type_field = "TIPOCR";
  s.type = type;
  s.shared_table = true;
  s.keys = {std::make_shared<LineType>(), line_transfer()};
  return s;
}

}  // namespace zep
