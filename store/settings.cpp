#include "store/settings.h"

#include "common/diagnostics.h"
#include "common/messages.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/report.h"
#include "store/ROTIRUR.h"

namespace zep {

using runtime::Status;
using runtime::codepage::cp860;

namespace {

// What the exit writes back into CONFIG.
std::vector<FieldBinding<Context>> exit_fields() {
  return {
      {"ROTATIVID", &Context::ROTATIVID}, {"ULT_CPF", &Context::ULT_CPF}, {"DIRTRAB", &Context::DIRTRAB},
      {"AQUEIMP", &Context::AQUEIMP},     {"AQUEMOD", &Context::AQUEMOD}, {"AQUEPAG", &Context::AQUEPAG},
      {"AQUECON", &Context::AQUECON},     {"ATVQUAL", &Context::ATVQUAL},
  };
}

}  // namespace

const RowBinding<Context>& config_binding() {
  static const RowBinding<Context> binding(Table::kConfig, [] {
    auto fields = exit_fields();
    fields.insert(fields.end(), {{"MOSIMP", &Context::MOSIMP}, {"MOSTEL", &Context::MOSTEL}, {"XDRIVE", &Context::XDRIVE}});
    return fields;
  }());
  return binding;
}

const RowBinding<Context>& config_exit_binding() {
  static const RowBinding<Context> binding(Table::kConfig, exit_fields());
  return binding;
}

const RowBinding<Context>& working_folder_binding() {
  static const RowBinding<Context> binding(Table::kConfig, {{"ROTATIVID", &Context::ROTATIVID}});
  return binding;
}

const RowBinding<Context>& colours_binding() {
  static const RowBinding<Context> binding(Table::kCores, {
                                                              {"COR_TEL1", &Context::COR_TEL1},
                                                              {"COR_TEL2", &Context::COR_TEL2},
                                                              {"COR_TEL3", &Context::COR_TEL3},
                                                              {"COR_MENS", &Context::COR_MENS},
                                                              {"COR_PEGA", &Context::COR_PEGA},
                                                              {"COR_HELP", &Context::COR_HELP},
                                                              {"COR_FERID", &Context::COR_FERID},
                                                              {"COR_ESCOL", &Context::COR_ESCOL},
                                                              {"COR_ENCHE", &Context::COR_ENCHE},
                                                              {"COR_1_CLI", &Context::COR_1_CLI, TextLoad::kTrimmed},
                                                              {"COR_2_CLI", &Context::COR_2_CLI, TextLoad::kTrimmed},
                                                              {"COR_INI", &Context::COR_INI, TextLoad::kTrimmed},
                                                              {"COR_SAY", &Context::COR_SAY, TextLoad::kTrimmed},
                                                              {"COR_GET", &Context::COR_GET, TextLoad::kTrimmed},
                                                              {"COR_CLI_HE", &Context::COR_CLI_HE, TextLoad::kTrimmed},
                                                              {"COR_ESC_CL", &Context::COR_ESC_CL, TextLoad::kTrimmed},
                                                              {"COR_ENCH_C", &Context::COR_ENCH_C, TextLoad::kTrimmed},
                                                          });
  return binding;
}

const RowBinding<Context>& printer_binding() {
  static const RowBinding<Context> binding(Table::kConfimp, {
                                                                {"NROIMPR", &Context::NROIMPR},
                                                                {"LOCIMPR", &Context::LOCIMPR},
                                                                {"NROLPT", &Context::NROLPT},
                                                                {"NROCOM", &Context::NROCOM},
                                                                {"SAIDAPR", &Context::SAIDAPR},
                                                                {"NOMEIMP", &Context::NOMEIMP},
                                                                {"NOMEREDE", &Context::NOMEREDE, TextLoad::kTrimmed},
                                                            });
  return binding;
}

const RowBinding<Context>& define_binding() {
  static const RowBinding<Context> binding(Table::kDefine, {
                                                               {"COMO_SAL", &Context::COMO_SAL},
                                                               {"TEMP_SAL", &Context::TEMP_SAL},
                                                               {"TEMP_DES", &Context::TEMP_DES},
                                                               {"VAL_DOLAR", &Context::NVALDOLAR},
                                                           });
  return binding;
}

const RowBinding<Context>& dollar_binding() {
  static const RowBinding<Context> binding(Table::kDefine, {{"VAL_DOLAR", &Context::NVALDOLAR}});
  return binding;
}

bool load_row(Context& ctx, const RowBinding<Context>& binding, std::string_view what) {
  runtime::table::WorkArea& area = ctx.engine->area(number(binding.table()));
  if (Status s = binding.load(area, ctx); !s) {
    tell_not_read(ctx, s, what);
    return false;
  }
  return true;
}

bool store_row(Context& ctx, const RowBinding<Context>& binding, std::string_view what) {
  runtime::table::WorkArea& area = ctx.engine->area(number(binding.table()));
  ctx.engine->select(number(binding.table()));
  // A value that does not fit is refused before the record is locked.
  if (const std::string field = binding.misfit(ctx); !field.empty()) {
    tell_not_saved(ctx, binding.fits(ctx), what, misfit_text(binding.layout(), field));
    return false;
  }
  if (!REC_LOCK(ctx, 5)) return false;  // its message stays on the status line
  Status s = binding.store(ctx, area);
  Status released = area.unlock();
  if (s) s = released;
  if (!s) {
    tell_not_saved(ctx, s, what, {});
    return false;
  }
  return true;
}

}  // namespace zep
