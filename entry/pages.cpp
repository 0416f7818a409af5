// Pages 1 (identification), 3 (computation of the result), 4 (herd) and the
// list pages 5, 6 and 7 of the page loop.

#include <cstdio>

#include "common/dialogs.h"
#include "common/messages.h"
#include "entry/JANRUR.h"
#include "entry/compute/computation.h"
#include "entry/page_loop.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"

namespace zep {
namespace {

using runtime::Decimal;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Field;
using runtime::form::Form;
using runtime::form::KeyResult;
using runtime::form::ReadOptions;
using runtime::form::Var;
using runtime::keys::Key;
using runtime::keys::KeyCode;

constexpr const char* kAmount = "@E 999,999,999.99";

ReadOptions form_options(const Context& ctx) {
  ReadOptions o;
  o.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set);
  return o;
}

void write_amount(Context& ctx, int row, int col, Decimal value, const char* picture = kAmount) {
  ctx.console.screen().write(row, col, runtime::picture::format(value, picture),
                             static_cast<Attr>(ctx.colours.COR_TEL1));
}

// Species of the herd page in the page's order, with their rows.
constexpr compute::Species kHerdSpecies[] = {compute::Species::kB, compute::Species::kS, compute::Species::kC,
                                             compute::Species::kA, compute::Species::kV1};
constexpr const char* kSpeciesCode[] = {"B", "S", "C", "A", "V1"};
constexpr int kHerdColumn[] = {31, 39, 47, 55, 63};

}  // namespace

// Wraps a Decimal as a form variable that passes through double. The getter converts to double.
// The setter stores `from_double` when the value is a number and a default Decimal otherwise. `d`
// is captured by reference, so it must outlive the Form; every caller here passes a `decl_`
// member.
Var decimal_var(Decimal& d) {
  return {[&d] { return Value(d.to_double()); },
          [&d](const Value& v) { d = runtime::is_number(v) ? Decimal::from_double(std::get<double>(v)) : Decimal(); }};
}

// With scratch lists present, every result is rebuilt from them, and a failing status is shown on
// the status line. The page 2 and page 3 computations below then do not run. Without lists, the
// two pages are computed from the declaration alone, page 2 first.
void PageLoop::recompute() {
  if (tools_.lists != nullptr) {
    if (runtime::Status st = compute::recompute_all(decl_, *tools_.lists); !st)
      MENS(ctx_, MessageMode::kStatusLine, cp860(st.message()));
    return;
  }
  compute::compute_page2(decl_);
  compute::compute_page3(decl_);
}

// --- Page 1.

bool PageLoop::status_left(bool may_choose) {
  // The status code is ESTATUS truncated to an int through double.
  int code = static_cast<int>(decl_.reg.ESTATUS.to_double());
  std::optional<std::string> description;
  if (tools_.status_description) description = tools_.status_description(code);
  // The chooser is offered only when the code has no description, `may_choose` is set and a
  // chooser exists. A chosen code replaces ESTATUS, and its description is looked up again.
  if (!description && may_choose && tools_.choose_status) {
    if (std::optional<int> chosen = tools_.choose_status()) {
      decl_.reg.ESTATUS = Decimal::from_int(*chosen);
      if (tools_.status_description) description = tools_.status_description(*chosen);
    }
  }
  // The text is padded or cut to 13 characters so that it fully overwrites a longer earlier one.
  // For example, "Normal" is written as 6 letters and 7 spaces.
  std::string shown = description.value_or("");
  shown.resize(13, ' ');
  ctx_.console.screen().write(4, 9, shown, static_cast<Attr>(ctx_.colours.COR_TEL1));
  // This always returns true, so the ESTATUS check never holds the cursor, even for a code with no
  // description.
  return true;
}

void PageLoop::show_property_totals() {
  if (!decl_.abroad()) return;
  write_amount(ctx_, 20, 23, decl_.property_totals.NTOTUS);
  write_amount(ctx_, 20, 63, decl_.property_totals.NTOT20US);
  write_amount(ctx_, 21, 63, decl_.property_totals.NTOT20RS);
}

PageExit PageLoop::page1() {
  PageList* list = tools_.page_lists[1];
  if (list != nullptr) list->draw();
  // The abroad totals are summed from the lists before they are drawn. The status that SOMAREC
  // returns is ignored.
  if (decl_.abroad() && tools_.lists != nullptr) {
    (void)compute::SOMAREC(decl_, *tools_.lists);
    show_property_totals();
  }
  footer(1);
  ctx_.console.screen().write(3, 8, runtime::picture::format(Value(decl_.CPF), "@R 999.999.999-99"),
                              static_cast<Attr>(ctx_.colours.COR_TEL1));
  (void)status_left(false);  // drawing only shows; the list belongs to leaving the field
  // The name is padded or cut to 47 characters, the same width that the Alt-S calculator uses for
  // it below.
  decl_.reg.NOMECONTR.resize(47, ' ');
  // The index of the field where the next read begins. It goes back to 0 unless a bound key ended
  // the read.
  int start = 0;
  for (;;) {
    // The Form is rebuilt on each pass, so the fields show values that a calculator or list
    // changed.
    Form form(ctx_.console, form_options(ctx_));
    form.add({.row = 3, .col = 26, .var = Var::of(decl_.reg.NOMECONTR), .name = "NOMECONTR"});
    form.add({.row = 4,
              .col = 6,
              .var = decimal_var(decl_.reg.ESTATUS),
              .picture = "@ez 99",
              .name = "ESTATUS",
              .valid = [this] { return runtime::form::Verdict(status_left()); }});
    bind_declaration_keys(form);
    form.bind(Key::alt('S'), [this](const runtime::form::Active& a) {
      // Field 0 is the name and gets a character calculator 47 wide. The other field is ESTATUS
      // and gets a numeric calculator 2 wide with no decimals.
      const bool name = a.field == 0;
      const CalculatorField f{name ? 'C' : 'N', name ? 47 : 2, 0, decl_.reg.NOMECONTR};
      calculator_into_field(ctx_, state_.calculator, f, [&](const CalculatorValue& v) {
        if (const auto* s = std::get_if<std::string>(&v)) decl_.reg.NOMECONTR = *s;
        if (const auto* d = std::get_if<Decimal>(&v)) decl_.reg.ESTATUS = *d;
      });
      return KeyResult::kEndRead;  // the entry starts again on the field, with the value
    });
    form.show();
    const runtime::form::ReadResult r = form.read(start);
    // A pending exit leaves the page before the read's own exit is looked at.
    if (pending_) return *pending_;
    start = 0;
    if (r.exit == Exit::kBound) {
      start = r.field;
      continue;
    }
    // Without a list, Esc ends the entry. Any other exit reads the fields again from field 0.
    if (list == nullptr) {
      if (r.exit == Exit::kEsc) return {PageExitKind::kEnd};
      continue;
    }
    // With a list, leaving the fields hands control to the list's editor, and the change hook runs
    // afterwards. Only a kStay result brings the entry back to the name and status.
    const PageExit exit = list->edit();
    if (tools_.lists_changed) tools_.lists_changed();
    if (exit.kind != PageExitKind::kStay) return exit;
  }
}

// --- Page 3.

void PageLoop::show_page3() {
  if (decl_.abroad()) {
    write_amount(ctx_, 5, 63, decl_.property_totals.NTOTUS);
  } else {
    write_amount(ctx_, 5, 63, decl_.I4_01);
    write_amount(ctx_, 6, 63, decl_.I4_02);
  }
  write_amount(ctx_, 7, 63, decl_.I4_03);
  write_amount(ctx_, 9, 63, decl_.I4_05);
  write_amount(ctx_, 10, 63, decl_.I4_06);
  write_amount(ctx_, 11, 63, decl_.I4_07);
  write_amount(ctx_, 14, 63, decl_.I5_08);
  write_amount(ctx_, 19, 63, decl_.I6_10);
}

// The question is asked only when I4_03 is negative and OPTA_ANT is "S". An 'S' answer keeps "S";
// any other answer stores "N".
void PageLoop::page3_question() {
  if (!decl_.I4_03.is_negative() || decl_.OPTA_ANT != "S") return;
  const char answer = AVISOSN(ctx_,
                              MessageLines{cp860("Se mantiver a declaracao como simplificada esse prejuizo"),
                                           cp860("nem o de anos anteriores poderao ser compensados. Mantem?")},
                              DialogKind::kYesNo);
  decl_.OPTA_ANT = answer == 'S' ? "S" : "N";
}

// The figures are drawn before the question so that the dialog appears over current values. They
// are computed and drawn again afterwards, because the answer can change OPTA_ANT, which the I4_04
// field's `when` condition tests.
PageExit PageLoop::page3() {
  recompute();
  show_page3();
  footer(3);  // no earlier page's keys line under the question
  page3_question();
  recompute();
  show_page3();
  footer(3);
  int start = 0;
  for (;;) {
    compute::line_06(decl_);  // an OPTA other than S or N becomes S
    recompute();
    show_page3();
    Form form(ctx_.console, form_options(ctx_));
    const auto recomputed = [this] {
      recompute();
      show_page3();
      return runtime::form::Verdict(true);
    };
    // I4_04 can be entered only while OPTA_ANT is not "S". When `fit` refuses the value, the false
    // verdict keeps the cursor there. Otherwise the page is recomputed and redrawn.
    form.add({.row = 8,
              .col = 63,
              .var = decimal_var(decl_.I4_04),
              .picture = kAmount,
              .name = "I4_04",
              .when = [this] { return decl_.OPTA_ANT != "S"; },
              .valid = [this, recomputed] { return fit("I4_04", decl_.I4_04).accept ? recomputed() : false; }});
    form.add({.row = 10, .col = 56, .var = Var::of(decl_.OPTA), .picture = "!", .name = "OPTA", .valid = recomputed});
    form.add({.row = 15,
              .col = 63,
              .var = decimal_var(decl_.I5_09),
              .picture = kAmount,
              .name = "I5_09",
              .valid = [this, recomputed] { return fit("I5_09", decl_.I5_09).accept ? recomputed() : false; }});
    form.add({.row = 16,
              .col = 63,
              .var = decimal_var(decl_.I5_10),
              .picture = kAmount,
              .name = "I5_10",
              .valid = [this, recomputed] { return fit("I5_10", decl_.I5_10).accept ? recomputed() : false; }});
    // Indexed by form field number in the order the fields were added: 0 is I4_04, 1 is OPTA
    // (which has no amount), 2 is I5_09 and 3 is I5_10.
    Decimal* const amounts[] = {&decl_.I4_04, nullptr, &decl_.I5_09, &decl_.I5_10};
    // The field index that Alt-U and Alt-S act on. The key bindings below set it from the active
    // field before calling the handlers.
    int active = 0;
    const auto on_alt_u = [&] {
      Decimal* target = amounts[active];
      if (target == nullptr) return;
      // For I5_09 (field 2), the value comes from the monthly conversion, and nothing is stored
      // when that returns no value. The other amounts open the conversion window at their own row
      // (8 or 16), and a zero result leaves the value unchanged.
      if (active == 2) {
        if (std::optional<Decimal> total = monthly_conversion()) *target = *total;
      } else {
        const int row = active == 0 ? 8 : 16;
        const Decimal reais = conversion_window(*target, 1, row, 63, false);
        if (!reais.is_zero()) *target = reais;
      }
      recompute();
      show_page3();
    };
    const auto on_alt_s = [&] {
      // Amounts get a numeric calculator 12 wide with 2 decimals. OPTA gets a character calculator
      // 1 wide.
      CalculatorField f{'N', 12, 2, {}};
      if (amounts[active] == nullptr) f = {'C', 1, 0, decl_.OPTA};
      calculator_into_field(ctx_, state_.calculator, f, [&](const CalculatorValue& v) {
        if (const auto* d = std::get_if<Decimal>(&v); d && amounts[active]) *amounts[active] = *d;
        if (const auto* s = std::get_if<std::string>(&v); s && !amounts[active]) decl_.OPTA = *s;
      });
    };
    bind_declaration_keys(form, on_alt_u, on_alt_s);
    // A value placed by Alt-U or Alt-S is the field's own from then on
    // (Esc does not take it back): the entry starts again on that field.
    for (char letter : {'U', 'S'}) {
      form.bind(Key::alt(letter), [&, letter](const runtime::form::Active& a) {
        active = a.field;
        if (letter == 'U')
          on_alt_u();
        else
          on_alt_s();
        return KeyResult::kEndRead;
      });
    }
    form.show();
    const runtime::form::ReadResult r = form.read(start);
    if (pending_) return *pending_;
    if (r.exit == Exit::kEsc) return {PageExitKind::kEnd};
    // A bound key restarts the read on its field. Any other exit except Esc restarts it from field
    // 0.
    start = r.exit == Exit::kBound ? r.field : 0;
  }
}

// --- Page 4: the herd.

void PageLoop::show_stocks() {
  // Row 10 + 2·i shows the final stock of species i at column 71. For example, the last species,
  // V1, is on row 18.
  for (int i = 0; i < 5; ++i)
    write_amount(ctx_, 10 + 2 * i, 71, compute::final_stock(decl_.herd, kHerdSpecies[i]), "@E 999,999");
}

PageExit PageLoop::page4() {
  footer(4);
  show_stocks();
  int start = 0;
  for (;;) {
    Form form(ctx_.console, form_options(ctx_));
    // This adds 25 fields species by species, so the field for species s and column c has index
    // s·5 + c − 1.
    for (int s = 0; s < 5; ++s) {
      for (int column = 1; column <= 5; ++column) {
        const compute::Species species = kHerdSpecies[s];
        // The field name is "I7_" followed by the column number and the species code. For example,
        // column 3 of species V1 gives "I7_3V1".
        form.add({.row = 10 + 2 * s,
                  .col = kHerdColumn[column - 1],
                  .var = decimal_var(decl_.herd.at(column, species)),
                  .picture = "@E 999,999",
                  .name = "I7_" + std::to_string(column) + kSpeciesCode[s],
                  .valid = [this, column, species] {
                    // The count has already been stored when this check runs. A refusal shows the
                    // warning and keeps the cursor on the field; an accepted count redraws the
                    // final stocks.
                    if (!compute::herd_field_accepted(decl_.herd, column, species)) {
                      AVISOSN(ctx_, cp860("Atenção !!! Estoque Final negativo"), DialogKind::kOk);
                      return runtime::form::Verdict(false);
                    }
                    show_stocks();
                    return runtime::form::Verdict(true);
                  }});
      }
    }
    bind_declaration_keys(form);
    form.bind(Key::alt('S'), [this, &form](const runtime::form::Active& a) {
      // The calculator result goes through the active field's own variable, so it lands in the
      // herd cell that the field is bound to.
      const Field& f = form.field(a.field);
      calculator_into_field(ctx_, state_.calculator, {'N', 6, 0, {}}, [&](const CalculatorValue& v) {
        if (const auto* d = std::get_if<Decimal>(&v)) f.var.set(Value(d->to_double()));
      });
      return KeyResult::kEndRead;  // the entry starts again on the field, with the count
    });
    form.show();
    const runtime::form::ReadResult r = form.read(start);
    if (pending_) return *pending_;
    switch (r.exit) {
      case Exit::kBound:
        start = r.field;
        break;
      case Exit::kEsc:
        return {PageExitKind::kEnd};
      case Exit::kPgUp:
        return {PageExitKind::kPrevious};
      default:
        return {PageExitKind::kNext};  // PgDn, and Enter past the last count
    }
  }
}

// --- Pages 5, 6 and 7: their lists.

void PageLoop::show_debt_totals() {
  // The totals use COR_1_CLI, or attribute 30 when that pair does not parse.
  const Attr attr = runtime::terminal::parse_colour_pair(ctx_.colours.COR_1_CLI).value_or(30);
  const Decimal totals[] = {decl_.debt_totals.NTOTANT, decl_.debt_totals.NTOTBASE, decl_.debt_totals.NTOTPAGO};
  for (int i = 0; i < 3; ++i)
    ctx_.console.screen().write(19, 36 + 14 * i, runtime::picture::format(totals[i], "@E 99,999,999.99"), attr);
}

PageExit PageLoop::page_list(int page) {
  // Page 6 sums and shows its totals before the list is edited and again after, so the totals
  // reflect the edits. The sum's status is ignored.
  if (page == 6) {
    if (tools_.lists != nullptr) (void)compute::SOMA_DIV(decl_, *tools_.lists);
    show_debt_totals();
  }
  // Page 7 uses footer 11. Every other page uses its own number.
  footer(page == 7 ? 11 : page);
  if (PageList* list = tools_.page_lists[static_cast<std::size_t>(page)]) {
    list->draw();
    const PageExit exit = list->edit();
    if (tools_.lists_changed) tools_.lists_changed();
    if (page == 6 && tools_.lists != nullptr) {
      (void)compute::SOMA_DIV(decl_, *tools_.lists);
      show_debt_totals();
    }
    return exit;
  }
  // No list: the page keys and the top bar's keys still answer.
  for (;;) {
    const Key key = ctx_.console.read_key();
    if (std::optional<PageExit> exit = page_exit_for_key(key)) {
      // A go-to whose page QUETEL refuses is ignored, and key reading continues.
      if (exit->kind == PageExitKind::kGoTo && !QUETEL(exit->page)) continue;
      return *exit;
    }
    // A key that is neither a page key nor a declaration key is read and dropped.
    if (std::optional<PageExit> exit = declaration_key(key)) return *exit;
  }
}

}  // namespace zep
