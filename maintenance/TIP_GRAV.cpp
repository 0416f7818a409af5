#include "maintenance/TIP_GRAV.h"

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "maintenance/choice_box.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/settings.h"

namespace zep {

using runtime::Value;
using runtime::codepage::cp860;

namespace {

constexpr int kSlot = 5;
constexpr int kAutomatic = 1, kManual = 2, kAtTheEnd = 3;
constexpr int kLongestInterval = 97;

// Asks the minutes of the automatic saves, proposing `minutes`; false on Esc.
bool ask_minutes(Context& ctx, int& minutes) {
  MensOptions at;
  at.row = 7;
  at.column = 54;
  MENS(ctx, MessageMode::kKeepOpen, cp860("Gravar a cada    minutos"), at);
  Value typed = static_cast<double>(minutes);
  runtime::form::Field field{.row = 7, .col = 68, .var = runtime::form::Var::of(typed), .picture = "@z 99"};
  field.valid = [&]() -> runtime::form::Verdict {
    if (VAL_TEMP(typed)) return true;
    BEEP_ERRO(ctx);
    return false;
  };
  runtime::form::ReadOptions options;
  options.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set);
  const runtime::form::ReadResult r = runtime::form::read_field(ctx.console, std::move(field), options);
  close_message_window(ctx);
  if (r.exit == runtime::form::Exit::kEsc) return false;
  minutes = static_cast<int>(std::get<double>(typed));
  return true;
}

}  // namespace

bool VAL_TEMP(const Value& minutes) {
  const double* n = std::get_if<double>(&minutes);
  return n != nullptr && *n >= 1 && *n <= kLongestInterval;
}

void TIP_GRAV(Context& ctx) {
  CallFrame frame(ctx, "TIP_GRAV", __LINE__, __FILE__);
  const ChoiceBox box{
      .slot = kSlot,
      .top = 6,
      .left = 34,
      .items = {" Automático    ", " Manual (Alt W)", " Só no Final   "},
      .mark_column = 18,
  };
  open_choice_box(ctx, box);
  Installation chosen = ctx.installation;
  const int item = ESC_ITEM(ctx, kSlot, 3, box.mark_column, 1, chosen.COMO_SAL);
  bool keep = item == 0;
  if (item == kAutomatic) {
    if (chosen.TEMP_SAL <= 0 || chosen.TEMP_SAL > kLongestInterval) chosen.TEMP_SAL = 5;
    keep = !ask_minutes(ctx, chosen.TEMP_SAL);
  }
  if (item == kManual) chosen.TEMP_SAL = 0;
  if (item == kAtTheEnd) chosen.TEMP_SAL = 99;
  if (!keep) {
    chosen.COMO_SAL = item;
    // The mode holds for this workstation from now on even when DEFINE
    // cannot take it (the user is told); the others keep the stored one.
    ctx.installation.COMO_SAL = chosen.COMO_SAL;
    ctx.installation.TEMP_SAL = chosen.TEMP_SAL;
    if (ABERTURA(ctx, Table::kDefine)) {
      runtime::table::WorkArea& define = ctx.engine.area(number(Table::kDefine));
      ctx.engine.select(number(Table::kDefine));
      if (define.used() && define.go_top().is_ok() && !define.eof())
        store_row(ctx, save_mode_binding(), ctx.installation, cp860("O modo de gravação não foi gravado."));
    }
  }
  FECHAJAN(ctx, kSlot);
}

}  // namespace zep
