// The cash book's keys (mode 5 of the list editor): orders, subtotals, the
// repetitive lines of AUXCAIXA and the sums page 2 is told about.

#include <string>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "entry/list_run.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "runtime/table/net.h"
#include "store/rows.h"
#include "store/wait_ui.h"

namespace zep {

using runtime::Date;
using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Step;
using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

Date date_of(WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  return v && runtime::is_date(*v) ? std::get<Date>(*v) : Date();
}

}  // namespace

std::string cash_heading(char type) {
  return cp860(type == 'C' ? "Descrição do Rendimento" : "Descrição da Despesa ou Custeio");
}

void ListRun::cash_filter() {
  const char type = type_;
  area_.set_filter([type](WorkArea& a) {
    const std::string t = field_text(a, "TIPOCR");
    return !t.empty() && t[0] == type;
  });
}

// The entry the cash book's area stands on; nullopt at its end.
std::optional<CashEntry> ListRun::cash_entry() {
  if (area_.eof()) return std::nullopt;
  const std::string type = field_text(area_, "TIPOCR");
  return CashEntry{date_of(area_, "DT_LC"), field_number(area_, "VALOR"),
                   static_cast<int>(field_number(area_, "NROIMO")), type.empty() ? ' ' : type[0]};
}

// The sums see the whole cash book: the type filter is lifted meanwhile.
void ListRun::cash_changed(CashBookChange change) {
  before_.reset();
  if (!sv_.cash_book_changed) return;
  const std::uint32_t at = area_.recno();
  area_.clear_filter();
  sv_.cash_book_changed(change);
  ctx_.engine.select(area_.number());
  cash_filter();
  (void)area_.go_to(at);
}

Step ListRun::reorder(Browse& b, bool add) {
  const std::string column = cash_book_order_key(b.column());
  if (column.empty()) return Step::kContinue;
  std::string key = column;
  if (add) {
    if (area_.order() == 0) return Step::kContinue;
    key = area_.order_key() + "+" + column;
  }
  std::string path = area_.path();
  if (const auto dot = path.find_last_of('.'); dot != std::string::npos && path.find('/', dot) == std::string::npos)
    path.resize(dot);
  path += ".cdx";
  const std::uint32_t at = b.record();
  runtime::Status s = area_.close_indexes();
  if (s) {
    // The filter is lifted so that the index holds every entry.
    area_.clear_filter();
    auto order = area_.index_on(key, path);
    cash_filter();
    s = order ? area_.set_order(*order) : order.status();
  }
  if (!s) ALERT(ctx_, cp860("Não foi possível ordenar o livro caixa: ") + s.message());
  b.go_to_record(at);
  return Step::kRedraw;
}

Step ListRun::subtotal(Browse& b, bool end) {
  const std::uint32_t at = b.record();
  if (at == 0) return Step::kContinue;
  (void)area_.go_to(at);
  Mark& mark = end ? end_ : start_;
  mark = {at, field_text(area_, "DESCR")};
  if (!end) return Step::kContinue;
  double sum = 0;
  bool started = false;
  for (auto s = area_.go_top(); s && !area_.eof(); s = area_.skip(1)) {
    const std::uint32_t r = area_.recno();
    if (!started && r == start_.recno && field_text(area_, "DESCR") == start_.descr) started = true;
    if (!started) continue;
    sum += field_number(area_, "VALOR");
    if (r == end_.recno) break;
  }
  MensOptions o;
  o.row = 21;
  o.column = std::string("C");
  MENS(ctx_, 11, "SUBTOTAL=" + runtime::picture::format(Value(sum), kAmount), o);
  b.go_to_record(at);
  return Step::kRedraw;
}

// Ctrl-Enter on an entry: its description and type become a repetitive
// line unless one with that description exists.
bool ListRun::store_line(WorkArea& entry) {
  WorkArea& lines = ctx_.engine.area(kCashLinesArea);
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
  const bool added = append_repetitive_line(ctx_, kCashLinesArea);
  bool stored = false;
  if (added) {
    runtime::Status s = lines.put("DESCR", Value(descr));
    if (s) s = lines.put("TIPOCR", Value(type));
    // No blank line is left behind; the refusal is what the user is told.
    if (!s) note_unmended(ctx_, lines.delete_record(), "blank repetitive line dropped after its values were refused");
    // Letting go of the line writes it: its failure is the line's.
    if (runtime::Status u = lines.unlock(); s) s = u;
    if (runtime::Status c = lines.commit(); s) s = c;
    if (!s) failed(s);
    stored = s.is_ok();
  }
  ctx_.engine.select(area_.number());
  return stored;
}

// Alt-F2: the repetitive lines over the cash book; a line transferred
// becomes a new entry dated as the entry under the cursor.
Step ListRun::cash_lines(Browse& b) {
  Date date;
  if (b.record() != 0) {
    (void)area_.go_to(b.record());
    date = date_of(area_, "DT_LC");
  }
  WorkArea& lines = ctx_.engine.area(kCashLinesArea);
  if (!lines.used()) return Step::kContinue;
  ctx_.engine.select(kCashLinesArea);
  EditaOptions eo;
  eo.cash_type = type_;
  ListResult r = EDITA(ctx_, 17, sv_, eo);
  ctx_.engine.select(area_.number());
  if (!r.transferred) return Step::kRedraw;
  (void)lines.go_to(r.line);
  const std::string descr = field_text(lines, "DESCR");
  std::string type = field_text(lines, "TIPOCR");
  if (type != "C" && type != "D") type = std::string(1, type_);
  const char was = type_;
  type_ = type[0];
  const bool made = create(area_);
  type_ = was;
  if (!made) return Step::kRedraw;
  runtime::Status s = area_.put("DT_LC", Value(date));
  if (s) s = area_.put("DESCR", Value(descr));
  // No blank entry is left behind; the refusal is what the user is told.
  if (!s) note_unmended(ctx_, area_.delete_record(), "new cash-book entry dropped after its values were refused");
  const std::uint32_t entry = area_.recno();
  // Letting go of the entry writes it: its failure is the entry's.
  if (runtime::Status u = area_.unlock(); s) s = u;
  if (!s) {
    failed(s);
    return Step::kRedraw;
  }
  transferred_entry_ = entry;
  switch_to_ = type[0];
  cash_changed({.refill_page = false, .before = std::nullopt, .after = cash_entry()});
  return Step::kExit;
}

void ListRun::bind_cash_book(Browse& b) {
  b.bind(Key::alt('O'), [this](Browse& br, const Key&) { return reorder(br, false); });
  for (char c : {'+', '='}) b.bind(Key::alt(c), [this](Browse& br, const Key&) { return reorder(br, true); });
  b.bind(Key::alt('2'), [this](Browse& br, const Key&) { return subtotal(br, false); });
  b.bind(Key::alt('3'), [this](Browse& br, const Key&) { return subtotal(br, true); });
  b.bind(Key::plain(KeyCode::kCtrlEnter), [this](Browse& br, const Key&) {
    if (br.record() == 0) return Step::kContinue;
    (void)area_.go_to(br.record());
    store_line(area_);  // the list itself is as it was
    return Step::kContinue;
  });
  b.bind(Key::alt_function(2), [this](Browse& br, const Key&) { return cash_lines(br); });
}

}  // namespace zep
