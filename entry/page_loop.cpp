/*
 * Runs the entry pages of an open declaration. run() draws a page when tela_ differs from telant_,
 * enters it and folds the running clock into TEM_USO. It then turns the returned PageExit into the
 * next page until the end question answers save or ignore. Keys bound on each page's form store
 * their exit in pending_ and end the form's read, and QUETEL decides whether a page may be gone
 * to. The top-bar drop-downs, the help look-ups and the time counter also live here.
 */
#include "entry/page_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "entry/JANRUR.h"
#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

using runtime::Decimal;
using runtime::codepage::cp860;
using runtime::form::Active;
using runtime::form::Form;
using runtime::form::KeyResult;
using runtime::keys::Key;
using runtime::keys::KeyCode;

// Clock readings are seconds since midnight; a negative span means midnight passed, so a day is
// added back.
constexpr int kSecondsPerDay = 86400;

// The footers of the pages, by footer number (code page 860 after cp860()).
std::string footer_text(int n, bool so_total) {
  switch (n) {
    case 1:
      return " Enter ou PgDn = Muda p/imóveis | Alt I=Indice | Alt H= Help";
    case 2:
      return std::string("<ESC>Fim | Alt A muda p/") + (so_total ? "L. Caixa " : "Só Totais") +
             "<TAB/SHFT+TAB>Avança/Volta Pag ";
    case 3:
      return "<ESC>Fim | <TAB>Rebanho | <Alt_U>Calc. Dolar";
    case 4:
      return "<ESC>Fim | <TAB/PgDn>Bens | <SHIFT+TAB/PgUp>Volta Pag";
    case 5:
      return "<ESC>Fim|<TAB>Dividas|Alt F5=Tela auxiliar|<Alt U>Calc.Dolar|<Alt_I>Indice";
    case 6:
      return "<ESC>Fim|<TAB>Local|<SHIFT+TAB>Bens|Alt F5=Tela Auxiliar|<Alt_I>Indice";
    case 11:
      return "Anote as informações que julgar importante sobre essa declaração";
    default:
      return "";
  }
}

// One description per item of index_chooser's "IQRMBDAE": pages 1 ... 7, then the end of the
// declaration.
constexpr const char* kIndexDescriptions[] = {" Identificação.",
                                              " Quadro de Atualização.",
                                              " Apuração do resultado tributável.",
                                              " Movimentação do rebanho.",
                                              " Bens da atividade rural.",
                                              " Dívidas da atividade rural.",
                                              " Anotações sobre a declaração.",
                                              " Encerra da Declaração e grava os dados."};

// Zero for a key that is not a character. Lower-case ASCII letters become upper case and other
// characters pass unchanged, so 'm' and 'M' both give 'M'.
int upper_letter(const Key& key) {
  if (!key.is_char()) return 0;
  const int c = key.ch;
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace

// Rows are clamped to 1..last, so Up on row 1 stays on row 1. Ctrl-End answers true without
// moving.
bool move_in_table(const Key& key, int last, int& row, int& col) {
  switch (key.code) {
    case KeyCode::kUp: row = std::max(1, row - 1); return true;
    case KeyCode::kDown: row = std::min(last, row + 1); return true;
    case KeyCode::kPgUp: case KeyCode::kCtrlPgUp: row = 1; return true;
    case KeyCode::kPgDn: case KeyCode::kCtrlPgDn: row = last; return true;
    case KeyCode::kHome: case KeyCode::kLeft: case KeyCode::kCtrlLeft: case KeyCode::kCtrlHome: col = 0; return true;
    case KeyCode::kEnd: case KeyCode::kRight: case KeyCode::kCtrlRight: col = 1; return true;
    case KeyCode::kCtrlEnd: return true;
    default: return false;
  }
}

PageLoop::PageLoop(Context& ctx, compute::Declaration& decl, PageLoopServices& services, PageTools& tools,
                   PageLoopState& state)
    : ctx_(ctx), decl_(decl), services_(services), tools_(tools), state_(state) {}

// Page 2 is skipped abroad only when going forward from 1. Going back from 3 always lands on 1,
// abroad or not. Next from 7 wraps to 1. kGoTo takes the page as given, since QUETEL checks it.
int PageLoop::next_page(int page, const PageExit& exit, bool abroad) {
  switch (exit.kind) {
    case PageExitKind::kNext:
      if (page == 1) return abroad ? 3 : 2;
      return page == 7 ? 1 : page + 1;
    case PageExitKind::kPrevious:
      if (page == 1) return 1;
      if (page == 3) return 1;
      return page - 1;
    case PageExitKind::kGoTo:
      return exit.page;
    default:
      return page;
  }
}

bool PageLoop::QUETEL(int n) {
  if (n < 1 || n > 7 || n == tela_ || (n == 2 && decl_.abroad())) return false;
  tela_ = n;
  return true;
}

EndChoice PageLoop::run() {
  // Each run starts on page 1 with nothing drawn (telant_ 0), so the first pass draws.
  tela_ = 1;
  telant_ = 0;
  clock_start_ = clock_last_ = ctx_.clock.seconds();
  // The pages' keys line is theirs: the one shown before comes back at the
  // end (the page windows put back only the rows they cover).
  const runtime::terminal::SavedRegion status_line = ctx_.console.screen().save(24, 0, 24, 79);
  draw_background(ctx_);
  draw_top_bar(ctx_, decl_.reg.NOMECONTR);
  for (;;) {
    if (tela_ != telant_) {
      draw_current();
      show_clock();
    }
    PageExit exit = enter_page();
    fold_clock();
    if (services_.page_left) services_.page_left();
    // A list hands back F1 ... F7 as it read them: the page loop decides.
    if (exit.kind == PageExitKind::kGoTo && exit.page != tela_ && !QUETEL(exit.page)) exit = {PageExitKind::kStay};
    if (exit.kind != PageExitKind::kEnd) {
      tela_ = next_page(tela_, exit, decl_.abroad());
      continue;
    }
    // Any answer but save or ignore falls back into the loop with tela_ equal to telant_, so the
    // same page is entered again without a redraw.
    if (const std::optional<EndChoice> choice = end_question()) {
      if (clock_on_) {
        clock_last_ = ctx_.clock.seconds();
        toggle_clock();  // adds the running time to TEM_USO
      }
      FECHAJAN(ctx_, kConversionSlot);
      FECHAJAN(ctx_, kPageSlot);
      FECHAJAN(ctx_, kTopBarSlot);
      ctx_.console.screen().restore(status_line);
      return *choice;
    }
  }
}

void PageLoop::draw_current() {
  // telant_ is set after drawing, so the next pass sees no change.
  draw_page(ctx_, tela_, {.abroad = decl_.abroad(), .dollar_value = ctx_.installation.CVALDOLAR});
  if (tela_ == 2) draw_mode_caption(ctx_, decl_.SO_TOTAL);
  telant_ = tela_;
}

void PageLoop::footer(int n) {
  MensOptions centred;
  centred.column = std::string("C");
  MENS(ctx_, MessageMode::kStatusLine, cp860(footer_text(n, decl_.SO_TOTAL)), centred);
}

PageExit PageLoop::enter_page() {
  // Cleared so that an exit from an earlier entry cannot leak into this one. Pages 5 to 7 all go
  // through page_list.
  pending_.reset();
  switch (tela_) {
    case 1:
      return page1();
    case 2:
      return page2();
    case 3:
      return page3();
    case 4:
      return page4();
    default:
      return page_list(tela_);
  }
}

std::optional<EndChoice> PageLoop::end_question() {
  const char answer = AVISOSN(
      ctx_,
      cp860(" Termina  a  Declaração ?;Sim. Salve tudo        ;Não, volte p/declaração.;Ignore as alterações    "),
      DialogKind::kYesNoIgnore);
  if (answer == 'S') return EndChoice::kSave;
  if (answer == 'I') return EndChoice::kIgnore;
  return std::nullopt;
}

// --- Keys of every page.

void PageLoop::bind_declaration_keys(Form& form, const std::function<void()>& on_alt_u,
                                     const std::function<void()>& on_alt_s) {
  // A go-to refused by QUETEL (the page shown, or page 2 abroad) answers kContinue, so the field
  // stays in edit. Any other page key stores its exit and ends the read.
  for (const Key& key : page_keys()) {
    if (key.is(KeyCode::kEsc)) continue;  // the form's own Esc puts the field's value back
    form.bind(key, [this, key](const Active&) {
      const PageExit exit = *page_exit_for_key(key);
      if (exit.kind == PageExitKind::kGoTo && !QUETEL(exit.page)) return KeyResult::kContinue;
      pending_ = exit;
      return KeyResult::kEndRead;
    });
  }
  const auto remember_field = [this, &form](const Active& a) {
    field_ = a.field >= 0 ? form.field(a.field).name : std::string();
  };
  // Alt-I and Alt-H may ask for a page change and then end the read. Alt-T and Alt-W never give an
  // exit, so the field goes on.
  for (char letter : {'I', 'H', 'T', 'W'}) {
    form.bind(Key::alt(letter), [this, letter, remember_field](const Active& a) {
      remember_field(a);
      if (std::optional<PageExit> exit = declaration_key(Key::alt(letter))) {
        pending_ = exit;
        return KeyResult::kEndRead;
      }
      return KeyResult::kContinue;
    });
  }
  // F12 shows the current field's help at once. It does nothing if there is no field or no help
  // service.
  form.bind(Key::function(12), [this, remember_field](const Active& a) {
    remember_field(a);
    if (tools_.help && !field_.empty()) tools_.help(field_);
    return KeyResult::kContinue;
  });
  form.bind(Key::alt('U'), [on_alt_u](const Active&) {
    if (on_alt_u) on_alt_u();
    return KeyResult::kContinue;
  });
  form.bind(Key::alt('S'), [on_alt_s](const Active&) {
    if (on_alt_s) on_alt_s();
    return KeyResult::kContinue;
  });
}

std::optional<PageExit> PageLoop::declaration_key(const Key& key) {
  if (key == Key::alt('I')) return index_dropdown(false);
  if (key == Key::alt('H')) return index_dropdown(true);
  if (key == Key::alt('T')) toggle_clock();
  if (key == Key::alt('W')) save_now();
  return std::nullopt;
}

// The two drop-downs of the top bar; Right, Left, Home and End move between
// them, a letter acts at once, Enter or Down opens the chooser.
std::optional<PageExit> PageLoop::index_dropdown(bool start_on_help) {
  bool help = start_on_help;
  const auto draw = [&] {
    FECHAJAN(ctx_, kDropDownSlot);
    if (help) {
      draw_help_dropdown(ctx_);
    } else {
      draw_index_dropdown(ctx_);
    }
  };
  draw();
  std::optional<PageExit> result;
  for (;;) {
    const Key key = ctx_.console.read_key();
    const bool was_help = help;
    if (key.is(KeyCode::kRight) || key.is(KeyCode::kEnd)) help = true;
    if (key.is(KeyCode::kLeft) || key.is(KeyCode::kHome)) help = false;
    if (help != was_help) {
      draw();
      continue;
    }
    if (key.is(KeyCode::kEsc)) break;
    if (key.is(KeyCode::kEnter) || key.is(KeyCode::kDown)) {
      if (help) {
        ctx_.choice.OPCOES = "GTCF";
        ctx_.choice.POSVER = 1;
        const int choice = ESC_OPCAO(ctx_, kDropDownSlot, 4, 3, 7, 1, 1, 0);
        FECHAJAN(ctx_, kDropDownSlot);
        help_choice(choice);
        return std::nullopt;
      }
      result = index_chooser();
      break;
    }
    const int letter = upper_letter(key);
    if (letter == 0) continue;
    // A letter acts at once. In "IQAMBDTE", positions 0..6 are pages 1..7 and 7 ends; for example,
    // 'm' gives 'M' at 3, which is page 4. In "GTCF", position 0..3 is help choice 1..4.
    const std::string_view letters = help ? "GTCF" : "IQAMBDTE";
    const std::size_t at = letters.find(static_cast<char>(letter));
    if (at == std::string_view::npos) continue;
    FECHAJAN(ctx_, kDropDownSlot);
    if (help) {
      help_choice(static_cast<int>(at) + 1);
      return std::nullopt;
    }
    if (at == 7) return PageExit{PageExitKind::kEnd};
    // QUETEL has already moved tela_, so the exit carries the new page. A refused page gives
    // nullopt.
    if (QUETEL(static_cast<int>(at) + 1)) return PageExit{PageExitKind::kGoTo, tela_};
    return std::nullopt;
  }
  FECHAJAN(ctx_, kDropDownSlot);
  return result;
}

std::optional<PageExit> PageLoop::index_chooser() {
  ctx_.choice.OPCOES = "IQRMBDAE";
  ctx_.choice.MENSMENU.clear();
  for (const char* d : kIndexDescriptions) ctx_.choice.MENSMENU.push_back(cp860(d));
  ctx_.choice.POSVER = tela_;
  // The chooser shows its descriptions on the status line: the page's keys
  // line comes back after it. Alt-A opens the calculator, placing nothing.
  const runtime::terminal::SavedRegion keys_line = ctx_.console.screen().save(24, 0, 24, 79);
  std::function<void(Context&)> calculator = [this](Context&) {
    (void)CALCULADORA(ctx_, state_.calculator, 9, state_.calculator.row, state_.calculator.col);
  };
  // The calculator service is swapped in only while the chooser runs, and the second swap puts the
  // previous service back.
  std::swap(ctx_.services.calculator, calculator);
  const int item = ESC_OPCAO(ctx_, kDropDownSlot, 8, 3, 31, 1, 0, 1);
  std::swap(ctx_.services.calculator, calculator);
  FECHAJAN(ctx_, kDropDownSlot);
  ctx_.console.screen().restore(keys_line);
  // Item 8 ends the declaration and items 1..7 go through QUETEL. Anything else gives nullopt.
  if (item == 8) return PageExit{PageExitKind::kEnd};
  if (item >= 1 && QUETEL(item)) return PageExit{PageExitKind::kGoTo, tela_};
  return std::nullopt;
}

void PageLoop::help_choice(int choice) {
  if (!tools_.help) return;
  char page[8];
  // For example, page 4 gives "TELA04"; 8 bytes hold its six characters and the terminator.
  std::snprintf(page, sizeof page, "TELA%02d", tela_);
  switch (choice) {
    case 1:
      tools_.help("GERAL");
      break;
    case 2:
      tools_.help(page);
      break;
    case 3: tools_.help(field_); break;  // no field: " Help não encontrado..."
    case 4:
      tools_.help("FUNCOES");
      break;
    default:
      break;
  }
}

// --- The time counter.

double PageLoop::clock_total() const {
  double total = decl_.TEM_USO.to_double();
  if (clock_on_) {
    double run = clock_last_ - clock_start_;
    // For example, a start of 86000 and a last reading of 400 give -85600 + 86400 = 800 seconds.
    if (run < 0) run += kSecondsPerDay;
    total += run;
  }
  return total;
}

void PageLoop::show_clock() {
  if (clock_on_) clock_last_ = ctx_.clock.seconds();
  const long total = static_cast<long>(clock_total());
  char text[24];
  // Days modulo 99, then hours and minutes. For example, 90061 seconds gives "01D01h01m On ".
  std::snprintf(text, sizeof text, "%02ldD%02ldh%02ldm%s", (total / kSecondsPerDay) % 99, (total / 3600) % 24,
                (total / 60) % 60, clock_on_ ? " On " : " Off");
  show_time_counter(ctx_, text);
}

void PageLoop::toggle_clock() {
  fold_clock();  // switched off: the time so far goes into TEM_USO
  // When the clock is being switched on, fold_clock did nothing. In either direction timing
  // restarts now, so time spent off is never counted.
  clock_on_ = !clock_on_;
  clock_start_ = clock_last_ = ctx_.clock.seconds();
  show_clock();
}

// The running time into TEM_USO (within its N 6,0) and the timing started
// again: the total shown stays, and whatever a save stores is up to date.
void PageLoop::fold_clock() {
  if (!clock_on_) return;
  const double now = ctx_.clock.seconds();
  double run = now - clock_start_;
  if (run < 0) run += kSecondsPerDay;
  // Both the stored total and the span are rounded to whole seconds: 59 plus 120.4 gives 179. The
  // sum is capped at 999999.
  const std::int64_t used = static_cast<std::int64_t>(decl_.TEM_USO.round(0).to_double()) + std::lround(run);
  decl_.TEM_USO = Decimal::from_int(std::min<std::int64_t>(used, 999999));
  // Both marks move to now, so the folded span is not added again.
  clock_start_ = clock_last_ = now;
}

void PageLoop::save_now() {
  if (ctx_.installation.TEMP_SAL >= 98 || !services_.save_now) return;  // "Só no Final" saves only at the end
  // Folded first, so the saved TEM_USO includes the running time.
  fold_clock();
  (void)services_.save_now();
}

runtime::form::Verdict PageLoop::fit(const char* field, Decimal value) {
  const compute::FieldInfo* info = compute::find_field(compute::Record::kMain, field);
  // A field not found in the main record is accepted unchecked. Otherwise a failed check_fit shows
  // its message, waits for a key and refuses the value.
  if (info == nullptr) return true;
  if (runtime::Status st = compute::check_fit(*info, value); !st) {
    MENS(ctx_, MessageMode::kWaitKey, cp860(st.message()));
    return false;
  }
  return true;
}

}  // namespace zep
