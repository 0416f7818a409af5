/*
 * Runs every list of the editor. list_spec_for turns a mode into a ListSpec, and EDITA runs it
 * through a ListRun over the current work area. run() turns the spec into a browse with options,
 * column checks and key bindings, rebuilding it while any key object asks again. The key objects
 * in spec_.keys are told of each stage: opening, locking, creating, writing, checking, deleting
 * and leaving. touched_, set by any write, creation or deletion, decides whether leaving commits
 * the area. EditaList selects its area and calls EDITA, by shape or by mode, for the page loop.
 */
#include "entry/EDITRUR.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "entry/EDITBENS.h"
#include "entry/EDITIMOV.h"
#include "entry/cash_book.h"
#include "entry/list_run.h"
#include "entry/notes_list.h"
#include "entry/printer_list.h"
#include "entry/register_lists.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "runtime/table/net.h"
#include "store/access.h"
#include "store/report.h"
#include "store/rows.h"
#include "store/wait_ui.h"

namespace zep {

using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::browse::Step;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::table::WorkArea;

namespace {

// The text without its trailing blanks (leading blanks are part of it).
std::string without_trailing_blanks(std::string text) {
  // For an empty or all-blank text, find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased. For example, "  ab  " becomes "  ab".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

runtime::terminal::Attr colour(const std::string& pair) {
  // A colour pair that does not parse falls back to attribute 7.
  return runtime::terminal::parse_colour(pair).value_or(7);
}

}  // namespace

std::optional<ListSpec> list_spec_for(Context& ctx, int mode, const ListServices& sv, const EditaOptions& options) {
  // Any cash type other than 'D' is taken as 'C'.
  const char type = options.cash_type == 'D' ? 'D' : 'C';
  // Modes not listed, among them the folder lists 14 and 15, give nullopt and must be opened by
  // shape.
  switch (mode) {
    case 1: return properties_list(ctx, sv.columns);
    case 2: return assets_list(sv.columns);
    case 3: return debts_list(sv.columns);
    case 5: return cash_book_list(type);
    case 8: return notes_list();
    case 13: return status_table_list();
    case 16: return asset_lines_list();
    case 17: return cash_lines_list(type);
    case 19: return taxpayer_marking_list(ctx, "Selec");
    case 21: return status_assignment_list(ctx);
    case 33: return printer_models_list();
    default: return std::nullopt;
  }
}

runtime::browse::Options ListRun::browse_options() {
  const ListSpec& s = spec_;
  runtime::browse::Options o;
  o.top = s.top;
  o.left = s.left;
  o.bottom = s.bottom;
  o.right = s.right;
  o.head_join = s.head_join;
  o.footing = s.footing;
  o.colour = colour(ctx_.colours.COR_1_CLI);
  // When the edit colour equals the list's colour, the cursor would not stand out, so COR_2_CLI is
  // used for it instead.
  o.cursor_colour = ctx_.colours.COR_GET == ctx_.colours.COR_1_CLI ? colour(ctx_.colours.COR_2_CLI) : colour(ctx_.colours.COR_GET);
  o.edit_colour = colour(ctx_.colours.COR_GET);
  o.enter_last = s.enter_last;
  o.enter_wraps = s.enter_wraps;
  o.append_row = s.append_row;
  o.deletable = s.deletable;
  o.exit_keys = page_keys();
  // The function keys that order the list no longer change pages.
  const int ordering = static_cast<int>(s.order_keys.size());
  // With two order keys, F1 and F2 stay in the list to set its order, while F3 and up still end
  // it.
  std::erase_if(o.exit_keys, [ordering](const Key& k) {
    return k.function_number() >= 1 && k.function_number() <= ordering;
  });
  if (s.deletable)
    o.confirm_delete = [this] { return AVISOSN(ctx_, cp860("Confirma a Exclusão desse Item? S/N")) == 'S'; };
  o.lock = [this](WorkArea& a, bool deleting) { return lock(a, deleting); };
  o.append = [this](WorkArea& a) { return create(a); };
  o.failed = [this](const runtime::Status& st) { failed(st); };
  o.changed = [this](int column, const Value& v) {
    touched_ = true;
    // The key objects hear of the write before the caller's hook. browse_ is null outside edit(),
    // so the hook never sees a browse that is gone.
    for (auto& k : spec_.keys) k->written(*this);
    if (sv_.changed && browse_) sv_.changed(*browse_, column, v);
  };
  o.deleted = [this] {
    touched_ = true;
    for (auto& k : spec_.keys) k->deleted(*this);
    // Column -1 and an empty Value tell sv_.changed that a row was deleted.
    if (sv_.changed && browse_) sv_.changed(*browse_, -1, Value());  // the totals follow at once
  };
  o.tell = [this](std::string_view text) { MENS(ctx_, MessageMode::kWaitKey, text); };
  o.clipboard = sv_.clipboard;
  if (!s.footer.empty())
    o.footer = [this] {
      MensOptions m;
      // The column "C" asks MENS to centre the footer.
      if (spec_.footer_centred) m.column = std::string("C");
      MENS(ctx_, 0, spec_.footer, m);
    };
  return o;
}

bool ListRun::lock(WorkArea& area, bool deleting) {
  StatusLineWaitUi ui(ctx_);
  ctx_.engine.select(area.number());
  // The key objects are told before the lock is tried.
  for (auto& k : spec_.keys) k->locking(*this);
  // A deletion tries once.
  return runtime::table::REC_LOCK(ctx_.engine, ui, deleting ? 0 : spec_.lock_wait);
}

void ListRun::failed(const runtime::Status& s) {
  // A record that stayed locked is told on the status line, and nothing goes to diagnostics.
  if (s.code() == runtime::StatusCode::kLocked) {
    MENS(ctx_, 0, cp860("ATENÇAO! Registro não ficou disponível. Dado não será gravado."));
    return;
  }
  // Told as the store tells a write it could not do; the engine's detail
  // goes to the diagnostics list.
  tell_write_failure(ctx_, s, shown_path(area_.path()), cp860("Dado não gravado em "));
}

const runtime::table::FieldDesc* ListRun::field_desc(const char* name) {
  const int index = area_.field_index(name);
  // An unknown field name (a negative index) gives nullptr.
  return index < 0 ? nullptr : &area_.fields()[static_cast<std::size_t>(index)];
}

// Creating a record (the append row, Alt-V, a transfer): the table is
// appended to with the usual wait (a shared table of repetitive lines waits
// until Esc); the record gets the list's key fields. A record whose key
// could not be written is taken back.
bool ListRun::create(WorkArea& area, bool numbered) {
  StatusLineWaitUi ui(ctx_);
  ctx_.engine.select(area.number());
  // Any key object may refuse, and then nothing is appended.
  for (auto& k : spec_.keys)
    if (!k->may_create(*this, area, numbered)) return false;
  const bool added = spec_.shared_table ? append_repetitive_line(ctx_, area.number())
                                        : runtime::table::ADD_REC(ctx_.engine, ui, 5);
  if (!added) return false;
  // touched_ is set as soon as a record exists, so leave() commits even when its keys could not be
  // written.
  touched_ = true;
  runtime::Status s;
  if (spec_.declaration_key) {
    s = area.put("CPF", Value(ctx_.declaration.CPF));
    // Each put runs only while s is still good; the first failure skips every later write and goes
    // to the take-back below.
    if (s) s = area.put("ATV_EXTER", Value(ctx_.declaration.CTIPOATV));
  }
  for (std::size_t i = 0; s && i < spec_.keys.size(); ++i) s = spec_.keys[i]->created(*this, area, numbered);
  if (s && !spec_.type_field.empty()) s = area.put(spec_.type_field, Value(std::string(1, spec_.type)));
  if (!s) {
    // The record without its key is taken back.
    note_unmended(ctx_, area.delete_record(), "new list record dropped after its key was refused");
    note_unmended(ctx_, area.unlock(), "lock of a dropped list record let go");
    failed(s);
    return false;
  }
  return true;
}

std::optional<Verdict> ListRun::check(const std::string& field, Value& v) {
  for (auto& k : spec_.keys)
    if (auto verdict = k->check(*this, field, v)) return verdict;
  if (sv_.check) return sv_.check(field, v);
  // nullopt reaches run(), which treats it as accepted.
  return std::nullopt;
}

Step ListRun::calculator(Browse& b) {
  const std::string& field = b.field();
  // Without a calculator, or in a column with no field, Alt-S does nothing.
  if (!sv_.calculator || field.empty()) return Step::kContinue;
  std::optional<double> result = sv_.calculator();
  if (!result) return Step::kContinue;
  const int index = b.area().field_index(field);
  if (index < 0) return Step::kContinue;
  const auto& f = b.area().fields()[static_cast<std::size_t>(index)];
  Value v = *result;
  // A character field gets the result after its current text and one blank, formatted with
  // kAmount, then padded or cut to the field's length.
  if (f.type == runtime::table::FieldType::kChar) {
    std::string now;
    // Record 0 (the append row) has no text yet; any other record is read first.
    if (b.record() != 0) {
      (void)b.area().go_to(b.record());
      now = field_text(b.area(), field);
    }
    std::string text = without_trailing_blanks(now) + " " + runtime::picture::format(Value(*result), kAmount);
    text.resize(f.length, ' ');
    v = text;
  }
  // The result goes in as if typed: the column's check runs on it.
  b.enter_value(b.column(), v);
  return Step::kContinue;
}

// The keys every list has (help, calculator, the declaration's top bar,
// the orders), then the list's own, then the caller's.
void ListRun::bind_common(Browse& b) {
  // F12 is bound only when the shape allows help and the caller lends a viewer.
  if (spec_.help_key && sv_.help)
    b.bind(Key::function(12), [this](Browse& br, const Key&) {
      sv_.help(br.field());
      return Step::kContinue;
    });
  b.bind(Key::alt('S'), [this](Browse& br, const Key&) { return calculator(br); });
  if (sv_.declaration_key)
    for (char c : {'I', 'H', 'T', 'W'})
      b.bind(Key::alt(c), [this](Browse& br, const Key& k) {
        std::optional<PageExit> exit = sv_.declaration_key(k, br.field());
        // nullopt keeps the list open and redraws; a page exit is kept in result_ and ends the
        // browse.
        if (!exit) return Step::kRedraw;
        result_.exit = exit;
        return Step::kExit;
      });
  for (std::size_t f = 0; f < spec_.order_keys.size(); ++f)
    b.bind(Key::function(static_cast<int>(f) + 1), [this, order = spec_.order_keys[f]](Browse& br, const Key&) {
      // A failed order change is noted, and the list is redrawn all the same.
      if (runtime::Status s = br.area().set_order(order); !s) note_failure(ctx_, s);
      return Step::kRedraw;
    });
  for (auto& k : spec_.keys) k->bind(*this, b);
  if (spec_.caller_keys)
    for (const auto& [key, handler] : sv_.bindings) b.bind(key, handler);
}

// Leaving: what the list wrote reaches the disk now; a failure is told.
void ListRun::leave() {
  // The leaving hooks run even when nothing was written; the commit only runs after a write.
  for (auto& k : spec_.keys) k->leaving(*this);
  if (!touched_) return;
  if (runtime::Status s = area_.commit(); !s) failed(s);
}

ListResult ListRun::run(bool display_only) {
  if (display_only) {
    // Display-only draws once: no hooks, no window, no bindings, and result_ stays as built.
    Browse(ctx_.console, area_, spec_.columns, browse_options()).draw();
    return result_;
  }
  // Row 24 is saved so the messages shown while editing are gone once the list is left.
  const runtime::terminal::SavedRegion status_line = ctx_.console.screen().save(24, 0, 24, 79);
  for (auto& k : spec_.keys) k->opening(*this);
  const int slot = spec_.slot;
  if (slot != 0) {
    const int c = colour(ctx_.colours.COR_1_CLI);
    DEFINEJAN(ctx_, slot, c, c, c, spec_.top, spec_.left, spec_.bottom, spec_.right, WindowKind::kFramedEdge);
    ABREJAN(ctx_, slot);
  }
  // The browse is rebuilt while any key object asks again.
  for (bool again = true; again;) {
    // Columns are copied each round so the added checks never enter spec_.columns.
    std::vector<Column> columns = spec_.columns;
    for (Column& c : columns)
      if (!c.field.empty() && !c.valid)
        c.valid = [this, field = c.field](Value& v) { return check(field, v).value_or(Verdict(true)); };
    Browse b(ctx_.console, area_, std::move(columns), browse_options());
    browse_ = &b;
    bind_common(b);
    result_.key = b.edit();
    browse_ = nullptr;
    again = false;
    // again() is called before the ||, so every key object is asked even after one has said yes.
    for (auto& k : spec_.keys) again = k->again(*this) || again;
  }
  // The key decides the exit only when neither a declaration key nor a transfer set one.
  if (!result_.exit && !result_.transferred) result_.exit = page_exit_for_key(result_.key);
  // Pending changes are committed before the window closes and the status line comes back; the
  // list's area is selected again last.
  leave();
  if (slot != 0) FECHAJAN(ctx_, slot);
  ctx_.console.screen().restore(status_line);
  ctx_.engine.select(area_.number());
  return result_;
}

bool append_repetitive_line(Context& ctx, int area) {
  StatusLineWaitUi ui(ctx);
  // The earlier selection is put back whether or not the append succeeded.
  const int was = ctx.engine.selected();
  ctx.engine.select(area);
  const bool added = runtime::table::ADD_REC(ctx.engine, ui, kUntilEsc);
  ctx.engine.select(was);
  return added;
}

ListResult EDITA(Context& ctx, const ListSpec& shape, ListServices& services, const EditaOptions& options) {
  ListRun run(ctx, services, shape, options.from_assets);
  return run.run(options.display_only);
}

ListResult EDITA(Context& ctx, int mode, ListServices& services, const EditaOptions& options) {
  std::optional<ListSpec> shape = list_spec_for(ctx, mode, services, options);
  if (!shape) {
    note_failure(ctx, runtime::Status::invalid("the list editor has no list " + std::to_string(mode)));
    // An unknown mode answers Esc with no page exit.
    return ListResult{.key = Key::plain(runtime::keys::KeyCode::kEsc)};
  }
  return EDITA(ctx, *shape, services, options);
}

void EditaList::draw() {
  // EDITA runs over the current work area, so the list's own area is selected first.
  ctx_.engine.select(area_);
  EditaOptions o;
  o.display_only = true;
  if (spec_)
    EDITA(ctx_, *spec_, services_, o);
  else
    EDITA(ctx_, mode_, services_, o);
}

PageExit EditaList::edit() {
  ctx_.engine.select(area_);
  ListResult r = spec_ ? EDITA(ctx_, *spec_, services_) : EDITA(ctx_, mode_, services_);
  // A list that ends without a page exit leaves the page loop on the same page (kStay).
  return r.exit.value_or(PageExit{PageExitKind::kStay});
}

}  // namespace zep
