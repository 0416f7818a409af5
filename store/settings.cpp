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
      {"ROTATIVID", &Context::folders, &Folders::ROTATIVID}, {"ULT_CPF", &Context::declaration, &Declaration::ULT_CPF}, {"DIRTRAB", &Context::folders, &Folders::DIRTRAB},
      {"AQUEIMP", &Context::printing, &Printing::AQUEIMP},     {"AQUEMOD", &Context::printing, &Printing::AQUEMOD}, {"AQUEPAG", &Context::printing, &Printing::AQUEPAG},
      {"AQUECON", &Context::printing, &Printing::AQUECON},     {"ATVQUAL", &Context::printing, &Printing::ATVQUAL},
  };
}

}  // namespace

const RowBinding<Context>& config_binding() {
  static const RowBinding<Context> binding(Table::kConfig, [] {
    auto fields = exit_fields();
    fields.insert(fields.end(), {{"MOSIMP", &Context::printing, &Printing::MOSIMP}, {"MOSTEL", &Context::printing, &Printing::MOSTEL}, {"XDRIVE", &Context::folders, &Folders::XDRIVE}});
    return fields;
  }());
  return binding;
}

const RowBinding<Context>& config_exit_binding() {
  static const RowBinding<Context> binding(Table::kConfig, exit_fields());
  return binding;
}

const RowBinding<Context>& working_folder_binding() {
  static const RowBinding<Context> binding(Table::kConfig, {{"ROTATIVID", &Context::folders, &Folders::ROTATIVID}});
  return binding;
}

const RowBinding<Context>& colours_binding() {
  static const RowBinding<Context> binding(Table::kCores, {
                                                              {"COR_TEL1", &Context::colours, &Colours::COR_TEL1},
                                                              {"COR_TEL2", &Context::colours, &Colours::COR_TEL2},
                                                              {"COR_TEL3", &Context::colours, &Colours::COR_TEL3},
                                                              {"COR_MENS", &Context::colours, &Colours::COR_MENS},
                                                              {"COR_PEGA", &Context::colours, &Colours::COR_PEGA},
                                                              {"COR_HELP", &Context::colours, &Colours::COR_HELP},
                                                              {"COR_FERID", &Context::colours, &Colours::COR_FERID},
                                                              {"COR_ESCOL", &Context::colours, &Colours::COR_ESCOL},
                                                              {"COR_ENCHE", &Context::colours, &Colours::COR_ENCHE},
                                                              {"COR_1_CLI", &Context::colours, &Colours::COR_1_CLI, TextLoad::kTrimmed},
                                                              {"COR_2_CLI", &Context::colours, &Colours::COR_2_CLI, TextLoad::kTrimmed},
                                                              {"COR_INI", &Context::colours, &Colours::COR_INI, TextLoad::kTrimmed},
                                                              {"COR_SAY", &Context::colours, &Colours::COR_SAY, TextLoad::kTrimmed},
                                                              {"COR_GET", &Context::colours, &Colours::COR_GET, TextLoad::kTrimmed},
                                                              {"COR_CLI_HE", &Context::colours, &Colours::COR_CLI_HE, TextLoad::kTrimmed},
                                                              {"COR_ESC_CL", &Context::colours, &Colours::COR_ESC_CL, TextLoad::kTrimmed},
                                                              {"COR_ENCH_C", &Context::colours, &Colours::COR_ENCH_C, TextLoad::kTrimmed},
                                                          });
  return binding;
}

const RowBinding<Context>& printer_binding() {
  static const RowBinding<Context> binding(Table::kConfimp, {
                                                                {"NROIMPR", &Context::printing, &Printing::NROIMPR},
                                                                {"LOCIMPR", &Context::printing, &Printing::LOCIMPR},
                                                                {"NROLPT", &Context::printing, &Printing::NROLPT},
                                                                {"NROCOM", &Context::printing, &Printing::NROCOM},
                                                                {"SAIDAPR", &Context::printing, &Printing::SAIDAPR},
                                                                {"NOMEIMP", &Context::printing, &Printing::NOMEIMP},
                                                                {"NOMEREDE", &Context::printing, &Printing::NOMEREDE, TextLoad::kTrimmed},
                                                            });
  return binding;
}

const RowBinding<Context>& default_printer_binding() {
  static const RowBinding<Context> binding(Table::kConfimp,
                                           {{"NOMEREDE", &Context::printing, &Printing::NOMEREDE}});
  return binding;
}

const RowBinding<Context>& define_binding() {
  static const RowBinding<Context> binding(Table::kDefine, {
                                                               {"COMO_SAL", &Context::installation, &Installation::COMO_SAL},
                                                               {"TEMP_SAL", &Context::installation, &Installation::TEMP_SAL},
                                                               {"TEMP_DES", &Context::installation, &Installation::TEMP_DES},
                                                               {"VAL_DOLAR", &Context::installation, &Installation::NVALDOLAR},
                                                           });
  return binding;
}

const RowBinding<Context>& dollar_binding() {
  static const RowBinding<Context> binding(Table::kDefine, {{"VAL_DOLAR", &Context::installation, &Installation::NVALDOLAR}});
  return binding;
}

bool load_row(Context& ctx, const RowBinding<Context>& binding, std::string_view what) {
  runtime::table::WorkArea& area = ctx.engine.area(number(binding.table()));
  if (Status s = binding.load(area, ctx); !s) {
    tell_not_read(ctx, s, what);
    return false;
  }
  return true;
}

bool store_row(Context& ctx, const RowBinding<Context>& binding, std::string_view what, double seconds) {
  runtime::table::WorkArea& area = ctx.engine.area(number(binding.table()));
  ctx.engine.select(number(binding.table()));
  // A value that does not fit is refused before the record is locked.
  if (const std::string field = binding.misfit(ctx); !field.empty()) {
    tell_not_saved(ctx, binding.fits(ctx), what, misfit_text(binding.layout(), field));
    return false;
  }
  if (!REC_LOCK(ctx, seconds)) return false;  // its message stays on the status line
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
