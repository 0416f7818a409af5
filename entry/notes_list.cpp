/*
 * Builds the notes list's shape as a plain value; the list editor draws, edits and deletes its
 * lines, and a typed line gets the declaration's key.
 */
#include "entry/notes_list.h"

#include "runtime/codepage/cp860.h"

namespace zep {

using runtime::codepage::cp860;

ListSpec notes_list() {
  ListSpec s;
  s.mode = 8;
  s.columns = {{.heading = cp860("Notas e observaçoes"), .field = "OBSERV", .picture = "@s60"}};
  s.top = 5, s.left = 9, s.bottom = 20, s.right = 70;
  s.enter_last = 0;
  s.footer = cp860("Anote as informações que julgar importante sobre essa declaração");
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.declaration_key = true;
  return s;
}

}  // namespace zep
