#pragma once
// The notes of a declaration (PRA_6, work area 16), mode 8 of the list
// editor, drawn inside page 7 at rows 5-20 × columns 9-70: one column
// "Notas e observaçoes" of 60 characters, a line per record in the order
// typed. A line typed on the append row gets the declaration's key; Del
// deletes one after confirming; F12 shows the help. The footer: "Anote as
// informações que julgar importante sobre essa declaração".

#include "entry/list_shape.h"

namespace zep {

ListSpec notes_list();

}  // namespace zep
