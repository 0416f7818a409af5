/*
 * Builds the ListSpec for the printer models table: six columns with cp860 headings in framed
 * window 2, with new rows taken through Ins or the append row and deletion by Del.
 */
#include "entry/printer_list.h"

#include "entry/list_keys.h"
#include "runtime/codepage/cp860.h"

namespace zep {

using runtime::browse::Column;
using runtime::codepage::cp860;

ListSpec printer_models_list() {
  auto column = [](const char* heading, const char* field, const char* picture) {
    return Column{.heading = cp860(heading), .field = field, .picture = picture};
  };
  ListSpec s;
  s.mode = 33;
  s.columns = {column("Ativa", "CONFIM", "@!"),         column("Nome Impressora", "NOMEIMP", "@S15"),
               column("  Reduzido  ", "SEQ1", "@S12"),  column("   Normal   ", "SEQ0", "@S12"),
               column("Avanço Prop.", "SEQ2", "@S12"), column("Expandido", "SEQ3", "@S12")};
  s.top = 13, s.left = 2, s.bottom = 21, s.right = 76;
  s.slot = 2;
  // The zero-based index of the sixth column, Expandido, the last column Enter moves through.
  s.enter_last = 5;
  s.footer = cp860("Selecione a impressora com [S] - Verique a sequencia no manual de sua impressora");
  s.footer_centred = false;
  s.append_row = true;
  s.deletable = true;
  s.shared_table = true;
  s.keys = {insert_key()};
  return s;
}

}  // namespace zep
