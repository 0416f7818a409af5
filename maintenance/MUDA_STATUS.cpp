#include "maintenance/MUDA_STATUS.h"

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "entry/EDITRUR.h"
#include "entry/register_lists.h"
#include "maintenance/choice_box.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"

namespace zep {

using runtime::codepage::cp860;

namespace {

constexpr int kSlot = 5;

bool status_table_installed(Context& ctx) {
  if (existing_file(ctx.folders.ARQDEF + layout_of(Table::kStatus).base + ".dbf")) return true;
  AVISOSN(ctx,
          MessageLines{cp860("A tabela de status (STATUS.DBF) da instalação não foi encontrada"),
                       fit_name(cp860("na pasta "), ctx.folders.ARQDEF, ".", 50),
                       cp860("Ela vem com o programa: reinstale-a para cadastrar os status.")},
          DialogKind::kOk);
  return false;
}

// "Alterar situação": the register in status order, the descriptions looked
// up in STATUS; the register goes back to CPF order.
void assign_statuses(Context& ctx) {
  const int reg = number(Table::kZep909);
  if (!open_alone(ctx, Table::kStatus) || !ABERTURA(ctx, Table::kZep909)) return;
  runtime::table::WorkArea& area = ctx.engine.area(reg);
  ctx.engine.select(reg);
  if (runtime::Status st = area.set_order(3); !st) note_failure(ctx, st);
  if (runtime::Status st = area.go_top(); !st) note_failure(ctx, st);
  ListServices services;
  EDITA(ctx, status_assignment_list(ctx), services);
  if (runtime::Status st = area.set_order(1); !st) note_failure(ctx, st);
}

// "Cadastrar status": the installation's table of descriptions.
void edit_status_table(Context& ctx) {
  if (!status_table_installed(ctx) || !open_alone(ctx, Table::kStatus)) return;
  ctx.engine.select(number(Table::kStatus));
  if (runtime::Status st = ctx.engine.current().go_top(); !st) note_failure(ctx, st);
  ListServices services;
  EDITA(ctx, status_table_list(), services);
}

}  // namespace

void MUDA_STATUS(Context& ctx) {
  CallFrame frame(ctx, "MUDA_STATUS", __LINE__, __FILE__);
  const ChoiceBox box{
      .slot = kSlot,
      .top = 7,
      .left = 35,
      .items = {" Alterar situação ", " Cadastrar status "},
      .hot_letters = "AC",
      .descriptions = {"Modifica na declaração a situação (status) de acordo com o processamento",
                       "Cadastra ou altera a descrição do status"},
  };
  open_choice_box(ctx, box);
  for (int choice = 1;;) {
    choice = choose_in_box(ctx, box, choice);
    if (choice == 0) break;
    if (choice == 1) assign_statuses(ctx);
    if (choice == 2) edit_status_table(ctx);
  }
  MENS(ctx);
  FECHAJAN(ctx, kSlot);
}

}  // namespace zep
