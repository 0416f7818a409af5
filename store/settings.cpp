/*
 * Defines the settings-row bindings. Each binding is a function-local static, built on the first
 * call and returned by reference, that names a table and a list of field-to-member pairs.
 * config_binding extends the exit list with three fields, so the exit writes back a subset of what
 * start-up reads from CONFIG. add_start_values renders the start value of each bound member as
 * default-row text. It reads a freshly built Context and default-constructed Colours, Printing and
 * Installation, so a new row is written with the values those structs start with.
 */
#include "store/settings.h"

#include <vector>

#include "common/utilities.h"
#include "runtime/picture/picture.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

// What the exit writes back into CONFIG.
std::vector<FieldBinding<Context>> exit_fields() {
  // Returned by value, so config_binding can append to its own copy while config_exit_binding
  // keeps the list as it is.
  return {
      {"ROTATIVID", &Context::folders, &Folders::ROTATIVID},
      {"ULT_CPF", &Context::declaration, &Declaration::ULT_CPF},
      {"DIRTRAB", &Context::folders, &Folders::DIRTRAB},
      {"AQUEIMP", &Context::printing, &Printing::AQUEIMP},
      {"AQUEMOD", &Context::printing, &Printing::AQUEMOD},
      {"AQUEPAG", &Context::printing, &Printing::AQUEPAG},
      {"AQUECON", &Context::printing, &Printing::AQUECON},
      {"ATVQUAL", &Context::printing, &Printing::ATVQUAL},
  };
}

// A member's value as the value text of a default row (store/tables.h).
std::string value_text(const FieldSpec& field, const runtime::Value& v) {
  // Text members are trimmed, so trailing padding does not count against a C field's length when
  // value_fits checks the default row.
  if (const auto* text = std::get_if<std::string>(&v)) return trim(*text);
  if (const auto* d = std::get_if<double>(&v)) {
    // The number is rebuilt from decimal_text's digits at the field's decimal count. The result is
    // the sign, the integer digits, and then a point with the fraction only when the field has
    // decimals, which is the shape number_fits accepts.
    const auto digits = runtime::picture::decimal_text(*d, field.decimals);
    std::string out = (digits.negative ? "-" : "") + digits.int_digits;
    if (field.decimals > 0) out += "." + digits.frac_digits;
    return out;
  }
  // Logical members become "T" or "F", the only texts value_fits accepts for L fields.
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  // Any other value is read as a Date. std::get throws std::bad_variant_access if it holds some
  // other alternative.
  return std::get<runtime::Date>(v).dtos();
}

template <class S>
void add_values(const RowBinding<S>& binding, const S& start, RowContext& values) {
  // Only fields found in the binding's layout are rendered. The layout's spelling of the name
  // becomes the map key, and default_text looks that key up by DefaultValue::field.
  for (const auto& f : binding.fields()) {
    if (const FieldSpec* field = find_field(binding.layout(), f.field()))
      values.start_values[field->name] = value_text(*field, f.get(start));
  }
}

}  // namespace

void add_start_values(const Context& ctx, RowContext& values) {
  // A Context built from only the console, clock and engine carries its groups' start values
  // rather than whatever ctx has loaded since start-up. The defaults therefore do not depend on
  // earlier loads.
  const Context start{ctx.console, ctx.clock, ctx.engine};
  add_values(config_binding(), start, values);
  // The colours, printer and installation groups are not read from ctx at all; fresh structs
  // supply their start values.
  add_values(colours_binding(), Colours{}, values);
  add_values(printer_binding(), Printing{}, values);
  add_values(define_binding(), Installation{}, values);
}

const RowBinding<Context>& config_binding() {
  // The lambda runs once, during the static's initialisation. It appends MOSIMP, MOSTEL and
  // XDRIVE, the fields start-up reads from CONFIG but the exit does not write back.
  static const RowBinding<Context> binding(Table::kConfig, [] {
    auto fields = exit_fields();
    fields.insert(fields.end(), {
                                    {"MOSIMP", &Context::printing, &Printing::MOSIMP},
                                    {"MOSTEL", &Context::printing, &Printing::MOSTEL},
                                    {"XDRIVE", &Context::folders, &Folders::XDRIVE},
                                });
    return fields;
  }());
  return binding;
}

const RowBinding<Context>& config_exit_binding() {
  // Same CONFIG table as config_binding, but only the fields the exit writes, so MOSIMP, MOSTEL
  // and XDRIVE are left as stored.
  static const RowBinding<Context> binding(Table::kConfig, exit_fields());
  return binding;
}

const RowBinding<Folders>& working_folder_binding() {
  // Binds Folders directly rather than Context, so a change of working folder stores ROTATIVID
  // without touching the rest of CONFIG.
  static const RowBinding<Folders> binding(Table::kConfig, {{"ROTATIVID", &Folders::ROTATIVID}});
  return binding;
}

const RowBinding<Colours>& colours_binding() {
  // kTrimmed marks only the eight character colour fields. The nine numeric COR_ fields, N 3 in
  // the CORES layout, take no text-load option.
  constexpr TextLoad kTrimmed = TextLoad::kTrimmed;
  static const RowBinding<Colours> binding(Table::kCores, {
                                                              {"COR_TEL1", &Colours::COR_TEL1},
                                                              {"COR_TEL2", &Colours::COR_TEL2},
                                                              {"COR_TEL3", &Colours::COR_TEL3},
                                                              {"COR_MENS", &Colours::COR_MENS},
                                                              {"COR_PEGA", &Colours::COR_PEGA},
                                                              {"COR_HELP", &Colours::COR_HELP},
                                                              {"COR_FERID", &Colours::COR_FERID},
                                                              {"COR_ESCOL", &Colours::COR_ESCOL},
                                                              {"COR_ENCHE", &Colours::COR_ENCHE},
                                                              {"COR_1_CLI", &Colours::COR_1_CLI, kTrimmed},
                                                              {"COR_2_CLI", &Colours::COR_2_CLI, kTrimmed},
                                                              {"COR_INI", &Colours::COR_INI, kTrimmed},
                                                              {"COR_SAY", &Colours::COR_SAY, kTrimmed},
                                                              {"COR_GET", &Colours::COR_GET, kTrimmed},
                                                              {"COR_CLI_HE", &Colours::COR_CLI_HE, kTrimmed},
                                                              {"COR_ESC_CL", &Colours::COR_ESC_CL, kTrimmed},
                                                              {"COR_ENCH_C", &Colours::COR_ENCH_C, kTrimmed},
                                                          });
  return binding;
}

const RowBinding<Printing>& printer_binding() {
  // Covers the workstation values of CONFIMP. SEQ0 to SEQ3 are left out here and bound only by
  // printer_model_binding.
  static const RowBinding<Printing> binding(Table::kConfimp, {
                                                                 {"NROIMPR", &Printing::NROIMPR},
                                                                 {"LOCIMPR", &Printing::LOCIMPR},
                                                                 {"NROLPT", &Printing::NROLPT},
                                                                 {"NROCOM", &Printing::NROCOM},
                                                                 {"SAIDAPR", &Printing::SAIDAPR},
                                                                 {"NOMEIMP", &Printing::NOMEIMP},
                                                                 {"NOMEREDE", &Printing::NOMEREDE, TextLoad::kTrimmed},
                                                             });
  return binding;
}

const RowBinding<Printing>& default_printer_binding() {
  // NOMEREDE alone, and without kTrimmed, unlike its entry in printer_binding.
  static const RowBinding<Printing> binding(Table::kConfimp, {{"NOMEREDE", &Printing::NOMEREDE}});
  return binding;
}

const RowBinding<Printing>& printer_port_binding() {
  // The port set-up writes these five fields. NOMEIMP and the sequences keep their stored values.
  static const RowBinding<Printing> binding(Table::kConfimp, {
                                                                 {"LOCIMPR", &Printing::LOCIMPR},
                                                                 {"NROLPT", &Printing::NROLPT},
                                                                 {"NROCOM", &Printing::NROCOM},
                                                                 {"SAIDAPR", &Printing::SAIDAPR},
                                                                 {"NOMEREDE", &Printing::NOMEREDE},
                                                             });
  return binding;
}

const RowBinding<Printing>& printer_model_binding() {
  // NOMEIMP travels with the four sequences, so a model choice stores its name and control
  // sequences in one store_row.
  static const RowBinding<Printing> binding(Table::kConfimp, {
                                                                 {"NOMEIMP", &Printing::NOMEIMP},
                                                                 {"SEQ0", &Printing::SEQ0},
                                                                 {"SEQ1", &Printing::SEQ1},
                                                                 {"SEQ2", &Printing::SEQ2},
                                                                 {"SEQ3", &Printing::SEQ3},
                                                             });
  return binding;
}

const RowBinding<Installation>& define_binding() {
  // The column VAL_DOLAR is bound to the member NVALDOLAR. The field string, not the member name,
  // is what matches the DEFINE layout and the start-value key.
  static const RowBinding<Installation> binding(Table::kDefine, {
                                                                    {"COMO_SAL", &Installation::COMO_SAL},
                                                                    {"TEMP_SAL", &Installation::TEMP_SAL},
                                                                    {"TEMP_DES", &Installation::TEMP_DES},
                                                                    {"VAL_DOLAR", &Installation::NVALDOLAR},
                                                                });
  return binding;
}

const RowBinding<Installation>& dollar_binding() {
  // One field, so storing the dollar rate leaves the save mode in DEFINE untouched.
  static const RowBinding<Installation> binding(Table::kDefine, {{"VAL_DOLAR", &Installation::NVALDOLAR}});
  return binding;
}

const RowBinding<Installation>& save_mode_binding() {
  // The three save-mode fields without VAL_DOLAR, the complement of dollar_binding within
  // define_binding.
  static const RowBinding<Installation> binding(Table::kDefine, {
                                                                    {"COMO_SAL", &Installation::COMO_SAL},
                                                                    {"TEMP_SAL", &Installation::TEMP_SAL},
                                                                    {"TEMP_DES", &Installation::TEMP_DES},
                                                                });
  return binding;
}

// Gives the header's store_row template one named function for the record lock, passing the wait
// in seconds through to REC_LOCK.
bool settings_lock(Context& ctx, double seconds) { return REC_LOCK(ctx, seconds); }

}  // namespace zep
