/*
 * Runs the declaration command as a loop. DECLARA opens the selection window and calls GET_CODIGO
 * to read a CPF, loads that declaration with INIC_VAR, runs the page loop in edit_declaration
 * until it is saved or ignored, closes the scratch tables with FECHA_PROV, and returns to the
 * prompt. GET_CODIGO's keys lead elsewhere: PgDn and PgUp walk the register, F1 to F3 open the
 * lists, F7 the folders, F11 the notes (MOS_PEND), and F4 recovers the last interrupted CPF; an
 * empty CPF starts the name search (VER_NOME). The shared state is the register's work area and
 * ctx.declaration's CPF, NOMECONTR and DIRDOIR, which MOSTR_PAG shows in slot 3.
 */
#include "declaration/PRINCRUR.h"

#include <filesystem>
#include <set>

#include "common/cpf.h"
#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/GERAL.h"
#include "declaration/folder_lists.h"
#include "entry/scratch_lists.h"
#include "declaration/storage.h"
#include "entry/EDITRUR.h"
#include "entry/GETRURAL.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/report.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Field;
using runtime::form::Form;
using runtime::form::KeyResult;
using runtime::form::Var;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

constexpr int kNotesSlot = 6;
// The register's work area number; every step that opens a list, the folders or the notes selects
// this area again afterwards.
constexpr int kRegisterArea = number(Table::kZep909);
constexpr int kNotesViewArea = 17;  // FECHA_PROV's areas, never a scratch table's

WorkArea& register_area(Context& ctx) { return ctx.engine.area(kRegisterArea); }


// Cuts or pads to exactly `width`: "ANA" at width 5 gives "ANA  ", and a 60-character name at
// width 53 loses its last 7 characters.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The printing prompt offers only the order keys and F7, matching the keys its caller handles.
void prompt_keys_line(Context& ctx, PromptPurpose purpose) {
  MENS(ctx, MessageMode::kStatusLine,
       cp860(purpose == PromptPurpose::kPrinting
                 ? "F1 Ordem CPF  F2 Ordem Nome F7 Pastas CPF em branco permite digitar o nome"
                 : "F1 Nome F2 CPF F3 Status F4 Ultima declaração F7 Pastas F11 Pendências"),
       {.column = std::string("C")});
}

// Only the first 11 characters are checked, and a shorter string is refused: "111444777  " fails
// at index 9 because of the blank.
bool all_digits(std::string_view cpf) {
  if (cpf.size() < 11) return false;
  for (std::size_t i = 0; i < 11; ++i)
    if (cpf[i] < '0' || cpf[i] > '9') return false;
  return true;
}

// The register's next or previous taxpayer in its order; at either end the
// taxpayer stays. False when the register has no taxpayer.
bool step_register(Context& ctx, int direction) {
  WorkArea& reg = register_area(ctx);
  if (!reg.used()) return false;
  // A register left at eof is first moved to its top; if it is still at eof, it has no rows.
  if (reg.eof()) (void)reg.go_top();
  if (reg.eof()) return false;
  const std::uint32_t at = reg.recno();
  (void)reg.skip(direction);
  // Skipping past either end lands on eof or bof, so the saved record number is restored: PgDn on
  // the last taxpayer keeps it.
  if (reg.eof() || reg.bof()) (void)reg.go_to(at);
  return true;
}

// Positions the register on the CPF (CPF order); false when it is not there.
bool seek_taxpayer(Context& ctx, const std::string& cpf) {
  WorkArea& reg = register_area(ctx);
  if (!reg.used()) return false;
  (void)reg.set_order(1);
  runtime::Result<bool> found = reg.seek(Value{cpf});
  // A failed seek counts as not found, the same as a seek that misses.
  return found && *found;
}

// The page loop of the chosen taxpayer until it is saved or ignored. The
// page loop keeps the time of use (TEM_USO) and shows it; a save is lent to
// it for Alt+W, and the save timer runs whenever a page is left.
void edit_declaration(Context& ctx, Editing& e) {
  // The selection window is closed while the pages show and is reopened after each return from
  // GETRURAL.
  FECHAJAN(ctx, kSelectionSlot);
  MENS(ctx);
  PageLoopServices services;
  services.save_now = [&] { return SAL_DEC(ctx, e); };
  services.pick_code = [&ctx](std::string_view field) { return GERAL3(ctx, field); };
  services.page_left = [&] {
    const int minutes = ctx.installation.TEMP_SAL;
    // A TEMP_SAL outside 1 to 97 turns the timer off; the tests use 98 for this.
    if (minutes < 1 || minutes > 97) return;
    // Whole days count 86400 seconds. A last save at second 86340 of day D, with the clock now at
    // second 3660 of day D+1, gives 86400 + 3660 - 86340 = 3720 seconds, which is enough for a
    // 60-minute TEMP_SAL.
    const double since =
        static_cast<double>(ctx.clock.today() - e.last_save_day) * 86400 + ctx.clock.seconds() - e.last_save;
    if (since >= minutes * 60.0) (void)SAL_DEC(ctx, e);
  };
  for (;;) {
    const EndChoice end = GETRURAL(ctx, e.decl, services);
    open_selection_window(ctx);
    MOSTR_PAG(ctx, e, 0);
    if (end == EndChoice::kIgnore && e.save_pending) {
      // "Ignore" cannot take back a save already partly stored: say so.
      ALERT(ctx,
            cp860("A última gravação desta declaração foi interrompida e será completada assim que houver "
                  "espaço no disco.;As alterações feitas depois dela não serão gravadas."),
            {"&Ok"});
    }
    // A final save that fails closes the window again and goes back into the page loop, so the
    // work is not lost.
    if (end == EndChoice::kIgnore || SALVATUDO(ctx, e, true)) break;
    FECHAJAN(ctx, kSelectionSlot);  // not saved: the declaration stays open
  }
}

}  // namespace

void open_selection_window(Context& ctx) {
  // Positions written later through ESCRLCOL are relative to this frame.
  DEFINEJAN(ctx, kSelectionSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, 16, 4, 23, 75, WindowKind::kFramedEdge);
  ABREJAN(ctx, kSelectionSlot);
  ESCRLCOL(ctx, kSelectionSlot, 1, 5, "C P F");
  ESCRLCOL(ctx, kSelectionSlot, 1, 19, "Nome");
  ESCRLCOL(ctx, kSelectionSlot, 4, 2, cp860("Diretório atual:"));
  ESCRLCOL(ctx, kSelectionSlot, 6, 2, cp860("Diretório do QX:"));
}

void MOSTR_PAG(Context& ctx, Editing& e, int mode) {
  WorkArea& reg = register_area(ctx);
  // While taking over, the CPF from F4 must not be overwritten by the register's current row.
  if (mode == 1 && !e.take_over) {
    const bool row = reg.used() && !reg.eof();
    // At eof, or with no register open, all three fields become blanks of their widths: 11, 53 and
    // 40.
    ctx.declaration.CPF = row ? padded(field_text(reg, "CPF"), 11) : std::string(11, ' ');
    ctx.declaration.NOMECONTR = row ? padded(field_text(reg, "NOMECONTR"), 53) : std::string(53, ' ');
    ctx.declaration.DIRDOIR = row ? padded(field_text(reg, "DIRDOIR"), 40) : std::string(40, ' ');
  }
  ESCRLCOL(ctx, kSelectionSlot, 2, 3, cpf_picture(ctx.declaration.CPF));
  // Only 47 of the 53 name characters fit beside the CPF picture.
  ESCRLCOL(ctx, kSelectionSlot, 2, 19, padded(ctx.declaration.NOMECONTR.substr(0, 47), 47));
  // The working folder is shortened by fit_name to 52 columns, then padded so that a longer folder
  // shown earlier is fully overwritten.
  ESCRLCOL(ctx, kSelectionSlot, 4, 19, padded(fit_name("", trim(ctx.folders.LOCARQ), "", 52), 52));
  ESCRLCOL(ctx, kSelectionSlot, 6, 19, padded(ctx.declaration.DIRDOIR, 40));
  ctx.console.flush();
}

bool VER_NOME(Context& ctx, Editing& e) {
  WorkArea& reg = register_area(ctx);
  std::string name(47, ' ');
  // The "@!" picture reads the name in capitals, as the register's name order compares it.
  Field field{.row = 17, .col = 22, .var = Var::of(name), .picture = "@!", .name = "M->NOMECONTR"};
  runtime::form::ReadOptions options{.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)};
  const runtime::form::ReadResult r = runtime::form::read_field(ctx.console, field, options);
  // A blank CPF is what GET_CODIGO tests after the search to go back to the prompt instead of
  // loading anything.
  ctx.declaration.CPF = std::string(11, ' ');
  if (r.exit != Exit::kEsc && reg.used()) {
    // No name typed lists the register from the top, even when a taxpayer
    // has no name.
    const bool typed = !trim(name).empty();
    // When seek_taxpayer_name succeeds, the row is taken at once without opening a list.
    if (typed && seek_taxpayer_name(reg, name)) {
      ctx.declaration.CPF = padded(field_text(reg, "CPF"), 11);
      ctx.declaration.NOMECONTR = padded(field_text(reg, "NOMECONTR"), 53);
    } else if (const Elsewhere where = typed ? BUSCA_OUTRO(ctx, name, SearchBy::kName) : Elsewhere::kNotFound;
               where == Elsewhere::kFound) {
      // The whole name of a taxpayer of another listed working folder: that
      // folder becomes the working folder, as for a CPF found there.
      ctx.declaration.CPF = padded(ctx.declaration.CPF, 11);
      // Whatever BUSCA_OUTRO left in CPF and NOMECONTR is brought to the widths the prompt and
      // header use.
      ctx.declaration.NOMECONTR = padded(ctx.declaration.NOMECONTR, 53);
    } else if (where == Elsewhere::kNotFound) {
      (void)seek_taxpayer_name(reg, name);
      if (reg.eof()) (void)reg.go_bottom();
      (void)GERAL(ctx, "M->NOMECONTR");  // takes CPF and name of the row picked
    }  // else found in a folder that could not be taken: told; the CPF stays empty
    (void)reg.set_order(1);
  }
  // Mode 2 shows the values the search left, without reading the register row again.
  MOSTR_PAG(ctx, e, 2);
  MENS(ctx);
  return true;
}

std::optional<std::string> last_interrupted_cpf(Context& ctx, const std::string& location) {
  std::set<std::string> keys;
  std::string first_cpf;
  // Each scratch table is opened exclusively in the notes view area and closed before the next
  // one. A lock means another program runs with the same terminal number, so the search stops.
  for (Table t : {Table::kPra1, Table::kPra2, Table::kPra3, Table::kPra4, Table::kPra5, Table::kPra6}) {
    const TableLayout& layout = layout_of(t);
    const std::optional<std::string> file = existing_file(ctx.folders.LOCTRAB + layout.base + ctx.folders.NUSU + ".dbf");
    if (!file) continue;
    WorkArea& a = ctx.engine.area(kNotesViewArea);
    runtime::Status st = a.use(os_path(*file), {.exclusive = true, .read_only = true, .alias = {}});
    if (!st) {
      if (st.code() == runtime::StatusCode::kLocked) {
        ALERT(ctx, cp860("As tabelas de trabalho deste terminal estão em uso por outro programa com o mesmo número "
                         "de terminal (" + ctx.folders.NUSU + "). Use outro número (variável TERMINAL)."), {"&Ok"});
        return std::nullopt;
      }
      continue;  // unreadable: counts as empty
    }
    (void)each_record(a, [&] {
      const std::string cpf = field_text(a, "CPF");
      // Rows with a blank CPF are ignored, so a table holding only such rows counts as empty.
      if (trim(cpf).empty()) return runtime::Status::ok();
      std::string where = field_text(a, "ATV_EXTER");
      // An empty location becomes " ", so each key is 12 characters, with the location at index
      // 11.
      if (where.empty()) where = " ";
      // The answer is the first non-blank CPF met, in table order and then record order.
      if (first_cpf.empty()) first_cpf = cpf;
      keys.insert(cpf + where);
      return runtime::Status::ok();
    });
    (void)a.close();
  }
  if (keys.empty()) {
    AVISOSN(ctx, cp860("Impossível recuperar o último CPF."), DialogKind::kOk);
    return std::nullopt;
  }
  // Two distinct CPF-and-location pairs mean the tables mix declarations, so none is taken.
  if (keys.size() > 1) {
    ALERT(ctx, cp860("As tabelas de trabalho deste terminal guardam dados de mais de uma declaração. "
                     "Nada foi recuperado."), {"&Ok"});
    return std::nullopt;
  }
  // For example, the key "52998224725 " asked for with location "X" names Brasil and refuses.
  if (keys.begin()->substr(11, 1) != location) {
    ALERT(ctx, cp860(std::string("A última declaração deste terminal é da atividade no ") +
                     (location == "X" ? "Brasil" : "Exterior") + ". Recupere-a pela opção dessa atividade."),
          {"&Ok"});
    return std::nullopt;
  }
  return first_cpf;
}

void MOS_PEND(Context& ctx) {
  const std::string cpf = ctx.declaration.CPF;
  const TableLayout& notes = layout_of(Table::kZep609);
  const std::string base = ctx.folders.LOCTRAB + "PEND" + ctx.folders.NUSU;
  WorkArea& view = ctx.engine.area(kNotesViewArea);
  // The view table is created anew on each call and deleted at the end, so the notes can be shown
  // without touching PRA_6.
  runtime::Status st = ctx.engine.create_table(os_path(base + ".dbf"), field_list(notes));
  if (st) st = view.use(os_path(base + ".dbf"), {.exclusive = true, .read_only = false, .alias = {}});
  if (st && ABERTURA(ctx, Table::kZep609)) {
    WorkArea& stored = ctx.engine.area(number(Table::kZep609));
    runtime::Result<bool> found = stored.seek(Value{cpf});
    // Copying stops at the first row with another CPF, at eof, or at the first failed step; any
    // failure skips the display.
    while (st && found && *found && !stored.eof() && field_text(stored, "CPF") == cpf) {
      st = view.append_blank();
      if (st) st = view.put("CPF", Value{cpf});
      if (st) st = view.put("ATV_EXTER", Value{field_text(stored, "ATV_EXTER")});
      if (st) st = view.put("OBSERV", Value{field_text(stored, "OBSERV")});
      if (st) st = stored.skip(1);
    }
    (void)stored.close();
  }
  if (!st) {
    note_failure(ctx, st);
    ALERT(ctx, cp860("As notas não puderam ser mostradas: ") + reason_text(st), {"&Ok"});
  } else {
    (void)view.go_top();
    DEFINEJAN(ctx, kNotesSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, 4, 8, 21, 71, WindowKind::kFramedEdge);
    ABREJAN(ctx, kNotesSlot);
    // The list leaves a column blank on either side: nothing of the
    // selection window may show through.
    ctx.console.screen().fill(5, 9, 20, 70, ' ', static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL1));
    // EDITA works on the selected area, so the view is made current.
    ctx.engine.select(kNotesViewArea);
    ListServices services;
    (void)EDITA(ctx, 8, services);
    FECHAJAN(ctx, kNotesSlot);
  }
  (void)view.close();
  std::error_code ec;
  std::filesystem::remove(os_path(base + ".dbf"), ec);
  ctx.engine.select(kRegisterArea);
}

bool GET_CODIGO(Context& ctx, Editing& e, PromptPurpose purpose, bool* is_new) {
  CallFrame frame(ctx, "GET_CODIGO", __LINE__, __FILE__);
  // Defaults for a prompt left with Esc; the F4 flag from an earlier round must not carry over.
  if (is_new) *is_new = false;
  e.take_over = false;
  ctx.engine.select(kRegisterArea);
  for (;;) {
    prompt_keys_line(ctx, purpose);
    MOSTR_PAG(ctx, e, 0);
    // Padded to 11 characters so the picture "999.999.999-99" always has a full buffer to edit.
    std::string cpf = padded(ctx.declaration.CPF, 11);
    bool searched = false;
    Form form(ctx.console, {.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)});
    form.add({.row = 17, .col = 6, .var = Var::of(cpf), .picture = "@r 999.999.999-99", .name = "M->CPF",
              .valid = [&]() -> Verdict {
                // An empty CPF ends the read without any check and hands over to the name search;
                // `searched` stops its result being replaced by the empty field.
                if (trim(cpf).empty()) {
                  VER_NOME(ctx, e);
                  searched = true;
                  cpf = ctx.declaration.CPF;
                  return Verdict::end_read();
                }
                if (!all_digits(cpf)) {
                  AVISOSN(ctx, cp860("ATENCAO!! CPF está incompleto."), DialogKind::kOk);
                  return false;
                }
                // A full-length CPF must also pass VAL_CPF's check digits; refusing it keeps the
                // cursor in the field.
                return VAL_CPF(ctx, cpf, true, 1);
              }});
    Key pressed{};
    // Each bound key records itself in `pressed` and ends the read, so the code below can dispatch
    // on it.
    const auto end_with = [&pressed](Key key) {
      return [&pressed, key](const runtime::form::Active&) {
        pressed = key;
        return KeyResult::kEndRead;
      };
    };
    for (int f : {1, 2, 3, 4, 7, 11}) form.bind(Key::function(f), end_with(Key::function(f)));
    // PgDn and PgUp only walk the register: what was typed is not checked,
    // and an empty CPF does not start the search by name.
    for (KeyCode k : {KeyCode::kPgDn, KeyCode::kPgUp}) form.bind(Key::plain(k), end_with(Key::plain(k)));
    const runtime::form::ReadResult r = form.read();
    if (r.exit == Exit::kEsc) {
      MENS(ctx);
      return false;
    }
    if (r.exit == Exit::kBound && (pressed.code == KeyCode::kPgDn || pressed.code == KeyCode::kPgUp)) {
      // Only a step that found a taxpayer redraws the header from the register's new row.
      if (step_register(ctx, pressed.code == KeyCode::kPgDn ? 1 : -1)) MOSTR_PAG(ctx, e, 1);
      continue;
    }
    if (r.exit == Exit::kBound) {
      const KeyCode k = pressed.code;
      if (k == KeyCode::kF1 || k == KeyCode::kF2 || k == KeyCode::kF3) {
        const Picked p = k == KeyCode::kF1 ? GERAL(ctx, "M->CPF") : k == KeyCode::kF2 ? GERAL1(ctx) : GERAL4(ctx);
        (void)p;
        ctx.engine.select(kRegisterArea);
        continue;
      }
      if (k == KeyCode::kF7) {  // the working folders; then the register again, on the current taxpayer
        MOS_DIR(ctx);
        ctx.engine.select(kRegisterArea);
        MOSTR_PAG(ctx, e, 1);
        continue;
      }
      if (k == KeyCode::kF11) {
        MOS_PEND(ctx);
        continue;
      }
      // F4: the last interrupted declaration.
      const std::optional<std::string> last = last_interrupted_cpf(ctx, ctx.declaration.CTIPOATV);
      if (!last) continue;
      ctx.declaration.CPF = padded(*last, 11);
      e.take_over = true;
    } else if (!searched) {
      ctx.declaration.CPF = cpf;
    }
    if (trim(ctx.declaration.CPF).empty()) continue;  // the name search found nothing

    // take_over is cleared only around MOSTR_PAG, so that mode 1 reads the found row's name; it is
    // then restored for the load.
    if (seek_taxpayer(ctx, ctx.declaration.CPF)) {
      const bool taking_over = e.take_over;
      e.take_over = false;
      MOSTR_PAG(ctx, e, 1);
      e.take_over = taking_over;
      MENS(ctx);
      return true;
    }
    // A taxpayer of another listed working folder: that folder becomes the
    // working folder and the taxpayer is taken without a question.
    const Elsewhere where = e.take_over ? Elsewhere::kNotFound : BUSCA_OUTRO(ctx, ctx.declaration.CPF);
    if (where == Elsewhere::kFound) {
      MOSTR_PAG(ctx, e, 1);
      MENS(ctx);
      return true;
    }
    if (where == Elsewhere::kFolderBusy) {  // told why; the taxpayer is never included a second time
      ctx.engine.select(kRegisterArea);
      continue;
    }
    ctx.engine.select(kRegisterArea);
    MOSTR_PAG(ctx, e, 0);  // the CPF found nowhere, without the name of the taxpayer shown before
    if (purpose == PromptPurpose::kPrinting) {
      ALERT(ctx, cp860("O contribuinte não foi localizado em nenhum dos diretórios indicado. Confira o código ou os "
                       "diretórios digitados     "), {"&Ok"});
      return false;
    }
    if (e.take_over) {  // interrupted before its first save: a new taxpayer with its work
      if (is_new) *is_new = true;
      ctx.declaration.NOMECONTR = std::string(53, ' ');
      return true;
    }
    // Any answer other than 'S' leaves the command.
    if (AVISOSN(ctx, MessageLines{cp860(" Esse Contribuinte não está cadastrado  "),
                                  cp860("em nenhuma das Pastas indicadas. Inclui?")}) != 'S') {
      MENS(ctx);
      return false;
    }
    if (is_new) *is_new = true;
    ctx.declaration.NOMECONTR = std::string(53, ' ');
    MENS(ctx);
    return true;
  }
}

void DECLARA(Context& ctx) {
  CallFrame frame(ctx, "DECLARA", __LINE__, __FILE__);
  auto& screen = ctx.console.screen();
  // The whole 25-by-80 screen is saved here and put back on leaving.
  const runtime::terminal::SavedRegion whole = screen.save(0, 0, 24, 79);
  // Without a register that can be opened there is nothing to choose, so the command returns at
  // once.
  if (!register_area(ctx).used() && !ABERTURA(ctx, Table::kZep909)) return;
  // Saves interrupted earlier are completed first; a journal still held elsewhere is not reported.
  if (StorageResult r = replay_journals(ctx); !r.ok() && r.outcome != StorageOutcome::kHeld) {
    note_failure(ctx, r.why);
    ALERT(ctx, cp860("Uma gravação interrompida não pôde ser completada: ") + reason_text(r.why), {"&Ok"});
  }
  begin_declaration_command(ctx);
  Editing e;
  e.decl.ATV_EXTER = ctx.declaration.CTIPOATV;
  open_selection_window(ctx);
  WorkArea& reg = register_area(ctx);
  // The prompt starts on the taxpayer of the last CPF when the register has it, and otherwise on
  // its first row.
  if (reg.used() && !seek_taxpayer(ctx, ctx.declaration.CPF)) (void)reg.go_top();
  MOSTR_PAG(ctx, e, 1);
  for (;;) {
    bool is_new = false;
    if (!GET_CODIGO(ctx, e, PromptPurpose::kDeclaration, &is_new)) break;
    ctx.declaration.ULT_CPF = ctx.declaration.CPF;
    // An existing taxpayer is loaded as such, and a newly included one as new; if the load fails,
    // the pages are skipped.
    if (INIC_VAR(ctx, e, 1, !is_new)) edit_declaration(ctx, e);
    // The scratch tables are closed whether or not the declaration was loaded or saved.
    FECHA_PROV(ctx);
    e.mark.release();  // the declaration is closed here
    e.take_over = false;
    ctx.engine.select(kRegisterArea);
    // After the declaration ends, the register is repositioned on its CPF, which may have been
    // included during the save.
    if (reg.used() && !seek_taxpayer(ctx, ctx.declaration.CPF)) (void)reg.go_top();
    open_selection_window(ctx);
    MOSTR_PAG(ctx, e, 0);
  }
  FECHAJAN(ctx, kSelectionSlot);
  MENS(ctx);
  screen.restore(whole);
}

}  // namespace zep
