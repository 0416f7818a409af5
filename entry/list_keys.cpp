/*
 * Supplies the extra keys of the list editors as ListKeys objects that a ListRun binds onto a
 * Browse. These cover inserting and renumbering numbered lines, renumbering items, appending the
 * clipboard to a field, keeping repetitive entries in AUXABENS, handing a line back, marking all
 * rows, and plain insertion. The bound handlers capture the ListRun and the key object by
 * reference, so both must outlive the Browse's use of them. Changes go through the run's area and
 * end in an unlock, and the first failed Status is reported through run.failed. Handlers return
 * kContinue when nothing changed, kRedraw after a change, and kExit to hand a line back.
 */
#include "entry/list_keys.h"

#include <vector>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "entry/list_run.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "store/rows.h"
#include "store/tables.h"
#include "store/wait_ui.h"

namespace zep {

using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Step;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::FieldDesc;
using runtime::table::WorkArea;

namespace {

// The text without its trailing blanks (leading blanks are part of it).
std::string without_trailing_blanks(std::string text) {
  // On empty or all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The first failure of a write and the unlock that ends it.
runtime::Status first_failure(runtime::Status written, runtime::Status unlocked) {
  // A failed write wins; the unlock's status counts only when the write succeeded. Both calls have
  // already run by the time this is evaluated.
  return written ? unlocked : written;
}

class NumberedLines final : public ListKeys {
 public:
  explicit NumberedLines(std::string field) : field_(std::move(field)) {}

  void bind(ListRun& run, Browse& b) override {
    b.bind(Key::plain(KeyCode::kIns), [this, &run](Browse& br, const Key&) { return insert_line(run, br); });
    b.bind(Key::alt('L'), [this, &run](Browse& br, const Key&) { return insert_lines(run, br); });
  }

  // A line created from the append row is numbered (records + 1) × 10.
  bool may_create(ListRun& run, WorkArea& area, bool numbered) override {
    if (!numbered) return true;
    auto count = area.reccount();
    const int index = area.field_index(field_);
    line_ = count ? (*count + 1.0) * 10 : 0;
    // A missing field, or a number too wide for it, refuses the creation and asks for a
    // reorganisation first.
    if (index < 0 || !runtime::browse::fits_field(area.fields()[static_cast<std::size_t>(index)], line_)) {
      ALERT(run.ctx(), cp860("O número da linha não cabe no campo. Reorganize as linhas (Alt R) antes de incluir."));
      return false;
    }
    return true;
  }
  runtime::Status created(ListRun&, WorkArea& area, bool numbered) override {
    // Stores the line_ worked out by may_create, so may_create must run first for the same
    // creation.
    return numbered ? area.put(field_, Value(line_)) : runtime::Status();
  }

 private:
  Step insert_line(ListRun& run, Browse& b);
  Step insert_lines(ListRun& run, Browse& b);

  std::string field_;
  double line_ = 0;  // the number of the line being created
};

// Ins: a line after the current one, numbered current + 1, and the lines
// after it renumbered current + 11, + 21 ... All the numbers are worked out
// first; when one would not fit the line-number field nothing is inserted
// nor renumbered.
Step NumberedLines::insert_line(ListRun& run, Browse& b) {
  WorkArea& area = run.area();
  const std::uint32_t at = b.record();
  // Record 0 means no current record, and nothing is done.
  if (at == 0) return Step::kContinue;
  if (AVISOSN(run.ctx(), cp860("Insere uma linha após esse Item?")) != 'S') return Step::kContinue;
  const FieldDesc* desc = run.field_desc(field_.c_str());
  if (!desc) return Step::kContinue;
  (void)area.go_to(at);
  const double current = field_number(area, field_);
  std::vector<std::uint32_t> after;
  // Collects the record numbers that follow the current one in the area's order.
  for (auto s = area.skip(1); s && !area.eof(); s = area.skip(1)) after.push_back(area.recno());
  const double last = current + 1 + 10.0 * static_cast<double>(after.size());
  if (!runtime::browse::fits_field(*desc, current + 1) || !runtime::browse::fits_field(*desc, last)) {
    ALERT(run.ctx(), cp860("Os números das linhas não cabem no campo. Nada foi inserido."));
    return Step::kRedraw;
  }
  if (!run.create(area, false)) return Step::kRedraw;
  const std::uint32_t added = area.recno();
  runtime::Status s = area.put(field_, Value(current + 1));
  // Renumbering stops at the first failed step; the lines already changed keep their new numbers.
  for (std::size_t i = 0; s && i < after.size(); ++i) {
    s = area.go_to(after[i]);
    if (s) s = area.put(field_, Value(current + 11 + 10.0 * static_cast<double>(i)));
  }
  s = first_failure(s, area.unlock());
  if (!s) run.failed(s);
  // The cursor moves to the new line even when a later write failed.
  b.go_to_record(added);
  return Step::kRedraw;
}

// Alt-L: n lines (1 to 9) after the current one, numbered current + 1 ...
// + n; the others keep their numbers. Numbers that would not fit are
// refused before anything is appended.
Step NumberedLines::insert_lines(ListRun& run, Browse& b) {
  WorkArea& area = run.area();
  const std::uint32_t at = b.record();
  const FieldDesc* desc = run.field_desc(field_.c_str());
  if (at == 0 || !desc) return Step::kContinue;
  Value count = 0.0;
  MensOptions o;
  o.row = b.cursor_row() + 1;
  o.column = 20;
  o.variable = &count;
  o.width = 1;
  o.picture = "@Z 9";
  // Reads a one-digit count into count, at column 20 on the row below the cursor.
  MENS(run.ctx(), 14, cp860("Insere    linhas após esse Item."), o);
  const int n = runtime::is_number(count) ? static_cast<int>(std::get<double>(count)) : 0;
  // Zero, a blank or a non-number cancels without change.
  if (n < 1 || n > 9) return Step::kRedraw;
  (void)area.go_to(at);
  const double current = field_number(area, field_);
  // Only the largest number, current + n, is checked; for example, current 20 and n 3 give 21, 22
  // and 23.
  if (!runtime::browse::fits_field(*desc, current + n)) {
    ALERT(run.ctx(), cp860("Os números das linhas não cabem no campo. Nada foi inserido."));
    return Step::kRedraw;
  }
  std::uint32_t first = 0;
  for (int i = 1; i <= n; ++i) {
    // A failed creation or write stops the loop; lines already added stay in the list.
    if (!run.create(area, false)) break;
    if (first == 0) first = area.recno();
    const runtime::Status s = first_failure(area.put(field_, Value(current + i)), area.unlock());
    if (!s) {
      run.failed(s);
      break;
    }
  }
  // The cursor goes to the first added line, or back to the current one when none was added.
  b.go_to_record(first != 0 ? first : at);
  return Step::kRedraw;
}

// Alt-R: the following lines with an item number get the next numbers;
// lines with item 0 keep it. Numbers that would not fit ITEM are refused
// before anything changes.
class ItemNumbers final : public ListKeys {
 public:
  void bind(ListRun& run, Browse& b) override {
    b.bind(Key::alt('R'), [&run](Browse& br, const Key&) { return renumber(run, br); });
  }

 private:
  static Step renumber(ListRun& run, Browse& b) {
    WorkArea& area = run.area();
    const std::uint32_t at = b.record();
    const FieldDesc* item = run.field_desc("ITEM");
    if (at == 0 || !item) return Step::kContinue;
    if (AVISOSN(run.ctx(), cp860("Reorganiza os nros dos Bens após esse Item.")) != 'S') return Step::kContinue;
    (void)area.go_to(at);
    const double current = field_number(area, "ITEM");
    if (current == 0) {
      ALERT(run.ctx(), cp860("Só é possível reorganizar a partir de um Item diferente de 0"), {"Ok"});
      return Step::kContinue;
    }
    std::vector<std::uint32_t> numbered;
    for (auto s = area.skip(1); s && !area.eof(); s = area.skip(1))
      if (field_number(area, "ITEM") != 0) numbered.push_back(area.recno());
    // For example, current 5 with four numbered lines after it gives 6, 7, 8 and 9; only 9 needs
    // checking.
    if (!runtime::browse::fits_field(*item, current + static_cast<double>(numbered.size()))) {
      ALERT(run.ctx(), cp860("Os números dos itens não cabem no campo. Nada foi renumerado."));
      return Step::kRedraw;
    }
    runtime::Status s;
    for (std::size_t i = 0; s && i < numbered.size(); ++i) {
      s = area.go_to(numbered[i]);
      // A refused lock stops the loop while s still holds success, so no failure is reported for
      // it.
      if (s && !run.lock(area, false)) break;
      if (s) s = area.put("ITEM", Value(current + 1 + static_cast<double>(i)));
      run.touch();
    }
    s = first_failure(s, area.unlock());
    if (!s) run.failed(s);
    b.go_to_record(at);
    return Step::kRedraw;
  }
};

// Alt-J on the field: the clipboard's text is added at its end.
class ClipboardAppend final : public ListKeys {
 public:
  explicit ClipboardAppend(std::string field) : field_(std::move(field)) {}
  void bind(ListRun& run, Browse& b) override {
    b.bind(Key::alt('J'), [this, &run](Browse& br, const Key&) { return append(run, br); });
  }

 private:
  Step append(ListRun& run, Browse& b) {
    std::optional<Value>* clipboard = run.services().clipboard;
    const std::uint32_t at = b.record();
    // Acts only on its own field, on a real record, and when the clipboard holds text.
    if (at == 0 || b.field() != field_ || !clipboard || !*clipboard || !runtime::is_text(**clipboard))
      return Step::kContinue;
    // Only an explicit 'N' cancels; any other answer goes ahead.
    if (AVISOSN(run.ctx(), MessageLines{cp860("Essa opçao acrescenta os dado copiados com ALT M"),
                                        cp860("para o fim dessa descriçao. Confirma ? S/N    ")}) == 'N')
      return Step::kContinue;
    WorkArea& area = run.area();
    (void)area.go_to(at);
    std::string text =
        without_trailing_blanks(field_text(area, field_)) + without_trailing_blanks(std::get<std::string>(**clipboard));
    // The joined text is padded or cut to the field's length, so clipboard text beyond the field
    // is lost.
    if (const auto* desc = run.field_desc(field_.c_str())) text.resize(desc->length, ' ');
    b.write(b.column(), Value(text));
    return Step::kRedraw;
  }
  std::string field_;
};

// Ctrl-Enter on a line: its description (and code) become a repetitive
// entry of AUXABENS unless one with that description exists; nothing is
// shown. Alt-F5: those entries over the list; one transferred becomes a
// line just before the line current when Alt-F5 was pressed (its number
// minus 1), item 0.
class RepetitiveEntries final : public ListKeys {
 public:
  RepetitiveEntries(std::string line, std::string description, std::string code, std::size_t width)
      : line_(std::move(line)), description_(std::move(description)), code_(std::move(code)), width_(width) {}
  void bind(ListRun& run, Browse& b) override {
    b.bind(Key::plain(KeyCode::kCtrlEnter), [this, &run](Browse& br, const Key&) { return store(run, br); });
    b.bind(Key::alt_function(5), [this, &run](Browse& br, const Key&) { return open(run, br); });
  }

 private:
  Step store(ListRun& run, Browse& b);
  Step open(ListRun& run, Browse& b);
  std::string line_, description_, code_;
  std::size_t width_;
};

Step RepetitiveEntries::store(ListRun& run, Browse& b) {
  Context& ctx = run.ctx();
  WorkArea& area = run.area();
  const int area_number = number(Table::kAuxabens);
  WorkArea& lines = ctx.engine.area(area_number);
  // Needs a current record and AUXABENS open in its area.
  if (b.record() == 0 || !lines.used()) return Step::kContinue;
  (void)area.go_to(b.record());
  std::string descr = field_text(area, description_);
  // With no code field configured, the entry's code is 0.
  const double code = code_.empty() ? 0 : field_number(area, code_);
  const int index = lines.field_index("DESCRICAO");
  if (index < 0) return Step::kContinue;
  // Padding to DESCRICAO's width makes the comparison below match the blank-padded stored values.
  descr.resize(lines.fields()[static_cast<std::size_t>(index)].length, ' ');
  for (auto s = lines.go_top(); s && !lines.eof(); s = lines.skip(1))
    if (field_text(lines, "DESCRICAO") == descr) return Step::kContinue;
  if (append_repetitive_line(ctx, area_number)) {
    runtime::Status s = lines.put("DESCRICAO", Value(descr));
    if (s) s = lines.put("CODIGO", Value(code));
    // When a value is refused, the appended record is deleted.
    if (!s) {
      // No blank entry is left behind.
      note_unmended(ctx, lines.delete_record(), "blank repetitive entry dropped after its values were refused");
    }
    s = first_failure(s, lines.unlock());
    // The commit happens only after both puts and the unlock have succeeded.
    if (s) s = lines.commit();
    if (!s) run.failed(s);
  }
  ctx.engine.select(area.number());
  return Step::kContinue;
}

Step RepetitiveEntries::open(ListRun& run, Browse& b) {
  Context& ctx = run.ctx();
  WorkArea& area = run.area();
  const int area_number = number(Table::kAuxabens);
  WorkArea& lines = ctx.engine.area(area_number);
  if (!lines.used()) return Step::kContinue;
  // With no current record the line number stays 0, so a transferred line would be numbered -1.
  double line = 0;
  if (b.record() != 0) {
    (void)area.go_to(b.record());
    line = field_number(area, line_);
  }
  // AUXABENS is selected for EDITA and the list's own area is selected again afterwards, before
  // the list is touched.
  ctx.engine.select(area_number);
  ListResult r = EDITA(ctx, 16, run.services());
  ctx.engine.select(area.number());
  if (!r.transferred) return Step::kRedraw;
  (void)lines.go_to(r.line);
  std::string descr = field_text(lines, "DESCRICAO");
  const double code = field_number(lines, "CODIGO");
  // A width of 0 keeps the stored description's length; otherwise it is cut or padded to width_.
  if (width_ != 0) descr.resize(width_);
  const FieldDesc* desc = run.field_desc(line_.c_str());
  if (!desc || !runtime::browse::fits_field(*desc, line - 1)) {
    ALERT(ctx, cp860("O número da linha não cabe no campo. Nada foi transferido."));
    return Step::kRedraw;
  }
  if (!run.create(area, false)) return Step::kRedraw;
  runtime::Status s = area.put(line_, Value(line - 1));
  if (s) s = area.put(description_, Value(descr));
  if (s && !code_.empty()) s = area.put(code_, Value(code));
  const std::uint32_t added = area.recno();
  s = first_failure(s, area.unlock());
  if (!s) run.failed(s);
  b.go_to_record(added);
  return Step::kRedraw;
}

// Ctrl-Enter hands the line under the cursor back.
class LineTransfer final : public ListKeys {
 public:
  void bind(ListRun& run, Browse& b) override {
    b.bind(Key::plain(KeyCode::kCtrlEnter), [&run](Browse& br, const Key&) {
      if (br.record() == 0) return Step::kContinue;
      run.result().transferred = true;
      run.result().line = br.record();
      return Step::kExit;
    });
  }
};

// Alt-+ (or Alt-=) marks every row, Alt-- clears every mark, under the
// table's lock.
class Marks final : public ListKeys {
 public:
  explicit Marks(std::string field) : field_(std::move(field)) {}
  void bind(ListRun& run, Browse& b) override {
    // Alt-+ and Alt-= write "S" on every row; Alt-- writes a blank.
    for (char c : {'+', '=', '-'})
      b.bind(Key::alt(c), [this, &run](Browse& br, const Key& k) { return mark_all(run, br, k.ch != '-'); });
  }
  std::optional<Verdict> check(ListRun&, const std::string& field, Value& v) override {
    const std::string* text = std::get_if<std::string>(&v);
    if (field != field_ || !text) return std::nullopt;
    // The mark field accepts only "S", "N" or a blank. Other fields, and values that are not text,
    // get no verdict from this check.
    return Verdict(*text == "S" || *text == "N" || *text == " ");
  }

 private:
  Step mark_all(ListRun& run, Browse& b, bool mark) {
    Context& ctx = run.ctx();
    StatusLineWaitUi ui(ctx);
    ctx.engine.select(b.area().number());
    // When the whole table can't be locked, nothing is changed.
    if (!runtime::table::FIL_LOCK(ctx.engine, ui)) return Step::kContinue;
    const Value value(std::string(mark ? "S" : " "));
    runtime::Status s;
    // The loop stops at the first failed write; the rows before it stay changed.
    for (auto at = b.area().go_top(); s && at && !b.area().eof(); at = b.area().skip(1)) s = b.area().put(field_, value);
    run.touch();
    s = first_failure(s, b.area().unlock());
    if (!s) run.failed(s);
    return Step::kRedraw;
  }
  std::string field_;
};

// Ins creates a record where the cursor is.
class InsertKey final : public ListKeys {
 public:
  void bind(ListRun& run, Browse& b) override {
    b.bind(Key::plain(KeyCode::kIns), [&run](Browse& br, const Key&) {
      // The unlock runs only when a record was created; the view is redrawn either way.
      if (br.create_record())
        if (runtime::Status s = br.area().unlock(); !s) run.failed(s);
      return Step::kRedraw;
    });
  }
};

}  // namespace

// Each factory returns a new object holding the field names as given; those names are only looked
// up when a key is used.
std::shared_ptr<ListKeys> numbered_lines(std::string field) { return std::make_shared<NumberedLines>(std::move(field)); }
std::shared_ptr<ListKeys> item_numbers() { return std::make_shared<ItemNumbers>(); }
std::shared_ptr<ListKeys> clipboard_append(std::string field) {
  return std::make_shared<ClipboardAppend>(std::move(field));
}
std::shared_ptr<ListKeys> repetitive_entries(std::string line_field, std::string description_field,
                                             std::string code_field, std::size_t description_width) {
  return std::make_shared<RepetitiveEntries>(std::move(line_field), std::move(description_field),
                                             std::move(code_field), description_width);
}
std::shared_ptr<ListKeys> line_transfer() { return std::make_shared<LineTransfer>(); }
std::shared_ptr<ListKeys> marks(std::string field) { return std::make_shared<Marks>(std::move(field)); }
std::shared_ptr<ListKeys> insert_key() { return std::make_shared<InsertKey>(); }

}  // namespace zep
