/*
 * Builds page 1's rural properties list over the kPra2 work area. property_columns makes the
 * columns, and their valid checks either keep a typed value, replace it with a menu's pick, or
 * refuse it; properties_list gives the list its shape. PropertiesList::draw and edit rebuild the
 * services on each call, so the columns follow the declaration's activity location as it stands,
 * then hand everything to EditaList. Abroad, the three amount columns share the number of the
 * record being edited, so a typed amount is checked together with the other two already stored.
 * Once an amount is accepted, the changed callback writes the results to the record and redraws
 * the totals.
 */
#include "entry/EDITIMOV.h"

#include <array>
#include <memory>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "store/access.h"
#include "store/report.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Decimal;
using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::table::WorkArea;

namespace {

// The work area's number is the kPra2 table's number.
constexpr int kPropertiesArea = number(Table::kPra2);
// Both menus use this one window slot; menu closes it before it returns, so it is free for the
// next menu.
constexpr int kMenuSlot = 4;
constexpr const char* kAmount = "@E 999,999,999.99";
// Columns (0-based) of the amounts abroad.
constexpr int kReceipts = 7, kExpenses = 8, kDollarValue = 9;

// A menu of fixed lines in a framed window that waits for one of `keys`:
// the lines fill the box from (top, left), `width` columns by one row each,
// and the frame goes around the box.
char menu(Context& ctx, int top, int left, int width, const std::vector<const char*>& lines, std::string_view keys) {
  const int c = cell_colour(ctx);
  // A framed slot's text area is rows top..bottom-2, columns left..right-2.
  DEFINEJAN(ctx, kMenuSlot, c, c, c, top, left, top + static_cast<int>(lines.size()) + 1, left + width + 1,
            WindowKind::kFramed);
  // Lines go at row i+1, column 1 inside the frame. For example, the exploration menu's 8 lines at
  // top 10 and width 42 give a frame from (10, 10) to (19, 53).
  ABREJAN(ctx, kMenuSlot);
  for (std::size_t i = 0; i < lines.size(); ++i) ESCRLCOL(ctx, kMenuSlot, static_cast<int>(i) + 1, 1, cp860(lines[i]));
  char picked = 0;
  // Only a key in keys ends the wait; every other key, Esc included, is ignored.
  while (picked == 0) {
    const Key k = ctx.console.read_key();
    if (k.is_char() && keys.find(static_cast<char>(k.ch)) != std::string_view::npos) picked = static_cast<char>(k.ch);
  }
  FECHAJAN(ctx, kMenuSlot);
  return picked;
}

// The field is read as a double and turned into a Decimal for the computation.
Decimal decimal_of(WorkArea& area, const char* field) { return Decimal::from_double(field_number(area, field)); }

// The property's results from its three amounts abroad.
compute::PropertyResult results(const EditorLinks& links, const std::array<Decimal, 3>& amounts) {
  // Without a linked declaration, this fixed rate is used instead of the declaration's NVALDOLAR.
  const Decimal dollar = links.decl ? links.decl->NVALDOLAR : *Decimal::parse("2.3362");
  return compute::CALUCRO(amounts[0], amounts[1], amounts[2], dollar);
}

// Writes the three results of the property under the area's record (the
// amount's check made sure they fit).
void write_results(Context& ctx, WorkArea& area, const EditorLinks& links) {
  const compute::PropertyResult r =
      results(links, {decimal_of(area, "RECEXT"), decimal_of(area, "DESEXT"), decimal_of(area, "VALUSE")});
  // Results that do not fit are not written at all.
  if (!compute::check_fits(r)) return;
  auto locked = area.lock_record();
  // Both a failed lock and a refused lock are told on row 0, and nothing is written.
  if (!locked || !*locked) {
    MENS(ctx, 0, cp860("ATENÇAO! Registro não ficou disponível. Dado não será gravado."));
    return;
  }
  // Each put runs only if the one before it succeeded; every value is rounded to two decimals
  // first.
  runtime::Status s = area.put("RESUS", Value(r.RESUS.round(2).to_double()));
  if (s) s = area.put("OPC20US", Value(r.OPC20US.round(2).to_double()));
  if (s) s = area.put("OPC20RS", Value(r.OPC20RS.round(2).to_double()));
  // Letting go of the record writes it: its failure is the results'.
  if (runtime::Status u = area.unlock(); s) s = u;
  // Any failure, of a put or of the unlock, is told together with the table's path.
  if (!s) tell_write_failure(ctx, s, shown_path(area.path()), cp860("Os resultados do imóvel não foram gravados em "));
}

bool abroad(const Context& ctx) { return ctx.declaration.CTIPOATV == "X"; }

}  // namespace

int exploration_menu(Context& ctx) {
  static const std::vector<const char*> lines = {
      "0 - Agricultura - Cultivo do solo         ", "1 - Pecuária    - Criaçao/Engorda animais ",
      "2 - Ext./exploracao vegetal e animal      ", "3 - Exploracao (api,avi,cuni,pisci)cultura",
      "4 - Cultura de pequenos animais           ", "5 - Captura e venda in natura do pescado  ",
      "9 - Outras                                ", "      DIGITE UM DOS NUMEROS ACIMA        "};
  // menu answers the digit's character, and 10 is added to the digit: '9' gives 19. The last line
  // is only the prompt.
  return 10 + (menu(ctx, 10, 10, 42, lines, "0123459") - '0');
}

int condition_menu(Context& ctx, int cursor_row) {
  static const std::vector<const char*> lines = {"1 - P.Unico/Posseiro", "2 - Condomino       ",
                                                 "3 - Parceiro        ", "4 - Arrendatário    ",
                                                 "5 - Prop.Comum Casal", "6 - Outros          ",
                                                 "DIGITE UM DOS NROS. "};
  // Its frame just below the cursor's row, or just above it when the frame
  // would run past row 23; the cell being edited stays in sight.
  const int n = static_cast<int>(lines.size());
  int top = cursor_row + 2;
  // For example, with the cursor on row 18 and 7 lines, top 20 would reach 27, past 23, so the
  // frame starts at row 10 instead.
  if (top + n > 23) top = cursor_row - n - 1;
  return menu(ctx, top, 20, 20, lines, "123456") - '0';
}

std::vector<Column> property_columns(Context& ctx, const EditorLinks& links) {
  std::vector<Column> c;
  c.push_back({.heading = "Cod", .field = "I2_07", .picture = "@z 99", .valid = [&ctx](Value& v) {
                 // Only whole codes 10 to 15, or 19, are kept; 16 or 10.5 opens the menu. The
                 // check always accepts, because the menu's answer replaces the code.
                 const double code = std::get<double>(v);
                 if (!((code >= 10 && code <= 15 && code == static_cast<int>(code)) || code == 19))
                   v = static_cast<double>(exploration_menu(ctx));
                 return Verdict(true);
               }});
  c.push_back({.heading = "% Part", .field = "I2_04", .picture = "@Z 999.99", .valid = [&ctx](Value& v) {
                 const double share = std::get<double>(v);
                 // Outside 0 to 100, as with 100.01, the value is refused and must be typed again.
                 if (share >= 0 && share <= 100) return Verdict(true);
                 tell_ok(ctx, "Confira a participação digitada. Essa não pode!");
                 return Verdict(false);
               }});
  c.push_back({.heading = "Cond", .field = "I2_05", .picture = "@z 9", .valid = [&ctx](Value& v) {
                 const double cond = std::get<double>(v);
                 // A fraction such as 2.5 opens the menu too, and the menu's answer is stored.
                 if (!(cond >= 1 && cond <= 6 && cond == static_cast<int>(cond)))
                   v = static_cast<double>(condition_menu(ctx, ctx.console.screen().cursor_row()));
                 return Verdict(true);
               }});
  c.push_back({.heading = cp860("Nome do Imóvel"), .field = "I2_01", .picture = "@s54", .display = first_characters("I2_01", 18),
               .width = 18});
  c.push_back({.heading = cp860("Local do Imóvel   "), .field = "I2_06", .picture = "@S35",
               .display = first_characters("I2_06", 18), .width = 18});
  c.push_back({.heading = "Area (ha)", .field = "I2_02", .picture = "@ez 999,999.9"});
  // In Brazil the list stops at seven columns, 0 to 6, and properties_list's enter_last of 6 is
  // the last of them.
  if (!abroad(ctx)) {
    c.push_back({.heading = "Nro.R.Fed", .field = "I2_03", .picture = "@r 9999999.9"});
    return c;
  }
  // check_code may replace v with a picked country or blanks; the column always accepts.
  c.push_back({.heading = cp860("País"), .field = "CODPAIS", .picture = "@s3", .valid = [&ctx, &links](Value& v) {
                 check_code(ctx, links, CodeTable::kCountries, v);
                 return Verdict(true);
               }});
  // An amount whose results the property's fields could not hold is
  // refused, so that the record never keeps an amount without its results.
  auto editing = std::make_shared<std::uint32_t>(0);  // the record whose amount is typed; 0: a new one
  // editing is a shared pointer copied into the entered hook and into each valid check, so they
  // still share it after property_columns returns.
  auto results_fit = [&ctx, &links, editing](int which, double typed) {
    std::array<Decimal, 3> amounts{};
    // For a new record the two other amounts count as zero, and they stay zero if go_to fails.
    if (*editing != 0) {
      WorkArea& a = ctx.engine.area(kPropertiesArea);
      if (a.go_to(*editing)) amounts = {decimal_of(a, "RECEXT"), decimal_of(a, "DESEXT"), decimal_of(a, "VALUSE")};
    }
    // which chooses the amount replaced by the typed one: 0 RECEXT, 1 DESEXT, 2 VALUSE.
    amounts[static_cast<std::size_t>(which)] = Decimal::from_double(typed);
    if (compute::check_fits(results(links, amounts))) return true;
    tell_ok(ctx, "O resultado desse imóvel não cabe no campo. Confira os valores digitados.");
    return false;
  };
  // Called only while the columns are built; each column it makes copies results_fit and editing
  // by value.
  auto amount = [&](const char* heading, const char* field, const char* picture, int which) {
    Column col{.heading = cp860(heading), .field = field, .picture = picture};
    // Entering the cell records its record number, which results_fit reads when the amount is
    // checked.
    col.entered = [editing](int, std::uint32_t recno) { *editing = recno; };
    col.valid = [&ctx, results_fit, which](Value& v) {
      const double value = std::get<double>(v);
      // "Valor US$": the picture shows five integer digits; the field holds four.
      if (which == 2 && !(value >= 0 && value <= 9999.99)) {
        tell_ok(ctx, "O valor do dólar deve ficar entre 0,00 e 9.999,99.");
        return Verdict(false);
      }
      return Verdict(results_fit(which, value));
    };
    return col;
  };
  c.push_back(amount("Rec.moeda País", "RECEXT", kAmount, 0));
  c.push_back(amount("Des.moeda País", "DESEXT", kAmount, 1));
  c.push_back(amount("Valor US$", "VALUSE", "@E 99,999.99", 2));
  // A when check that answers false keeps the cell from being edited and puts the message on row
  // 0.
  auto computed = [&ctx] {
    MENS(ctx, 0, cp860("Os valores aqui são calculados. Não se pode editar."));
    return false;
  };
  c.push_back({.heading = "Resultado US$", .field = "RESUS", .picture = kAmount, .when = computed});
  c.push_back({.heading = "Opc.20% em US$", .field = "OPC20US", .picture = kAmount, .when = computed});
  c.push_back({.heading = "Opc.20% em R$ ", .field = "OPC20RS", .picture = kAmount, .when = computed});
  return c;
}

void show_property_totals(Context& ctx, const EditorLinks& links) {
  if (!links.decl || !links.lists) return;
  // SOMAREC fills property_totals from the lists; on failure its message is shown on row 0, and
  // the old totals are not drawn.
  if (runtime::Status s = compute::SOMAREC(*links.decl, *links.lists); !s) {
    MENS(ctx, 0, cp860("Totais dos imóveis não calculados: ") + s.message());
    return;
  }
  const auto& t = links.decl->property_totals;
  const int c = cell_colour(ctx);
  auto& screen = ctx.console.screen();
  // The totals are drawn in the cell colour: NTOTUS at row 20 column 23, NTOT20US at row 20 column
  // 63, NTOT20RS at row 21 column 63.
  screen.write(20, 23, runtime::picture::format(t.NTOTUS, kAmount), c);
  screen.write(20, 63, runtime::picture::format(t.NTOT20US, kAmount), c);
  screen.write(21, 63, runtime::picture::format(t.NTOT20RS, kAmount), c);
}

ListSpec properties_list(const Context& ctx, std::vector<Column> columns) {
  const bool abroad = ctx.declaration.CTIPOATV == "X";
  ListSpec s;
  s.mode = 1;
  s.columns = std::move(columns);
  s.top = 8, s.left = 0, s.bottom = abroad ? 20 : 23, s.right = 78;
  // These are the 0-based indexes of the last columns: Nro.R.Fed is 6 in Brazil, and OPC20RS is 12
  // abroad.
  s.enter_last = abroad ? 12 : 6;
  s.footing = true;
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.caller_keys = true;
  s.declaration_key = true;
  return s;
}

ListServices PropertiesList::services() {
  // Starts from the page's services when the page is linked, so its keys still apply; only the
  // columns are replaced.
  ListServices sv = links_.page ? *links_.page : ListServices{};
  sv.columns = property_columns(ctx_, links_);
  sv.changed = [this](Browse& b, int column, const Value&) {
    // A negative column reports a deletion rather than a changed cell.
    if (column < 0) {  // a property deleted: the numbering and the totals change
      if (links_.lists_changed) links_.lists_changed();
      if (abroad(ctx_)) show_property_totals(ctx_, links_);
      return;
    }
    // Only columns 7, 8 and 9 (RECEXT, DESEXT and VALUSE) write results and redraw the totals.
    if (abroad(ctx_) && (column == kReceipts || column == kExpenses || column == kDollarValue)) {
      write_results(ctx_, b.area(), links_);
      if (links_.lists_changed) links_.lists_changed();
      show_property_totals(ctx_, links_);
      return;
    }
    if (links_.lists_changed) links_.lists_changed();
  };
  return sv;
}

void PropertiesList::draw() {
  // Rebuilt on each call, so the columns match the declaration's location at that moment.
  services_ = services();
  EditaList(ctx_, properties_list(ctx_, services_.columns), kPropertiesArea, services_).draw();
  if (abroad(ctx_)) show_property_totals(ctx_, links_);
}

PageExit PropertiesList::edit() {
  services_ = services();
  const PageExit exit = EditaList(ctx_, properties_list(ctx_, services_.columns), kPropertiesArea, services_).edit();
  // A deletion changes the numbering and the totals as well.
  if (links_.lists_changed) links_.lists_changed();
  // After the edit the totals are drawn again, abroad only.
  if (abroad(ctx_)) show_property_totals(ctx_, links_);
  return exit;
}

}  // namespace zep
