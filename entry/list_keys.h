#pragma once
// The line keys a list shape can take (ListSpec::keys), each a small binder:
//
//   numbered_lines(field)     a created line gets (records + 1) × 10; Ins
//                             inserts a line after the current one (the
//                             following ones renumbered + 11, + 21 ...),
//                             Alt-L up to nine; a number that would not fit
//                             the field is refused with a message
//   item_numbers()            Alt-R renumbers the items after the current line
//   clipboard_append(field)   Alt-J adds the clipboard's text to the field
//   repetitive_entries(...)   Ctrl-Enter stores the line's description as a
//                             repetitive entry of AUXABENS; Alt-F5 opens
//                             those entries and one transferred becomes a line
//   line_transfer()           Ctrl-Enter hands the line under the cursor back
//                             (ListResult::transferred, ::line)
//   marks(field)              Alt-+ marks every row "S", Alt-- clears them;
//                             the field takes only "S", "N" or blank
//   insert_key()              Ins creates a record (the folder lists)
//
// The orders of F1, F2, F3 are ListSpec::order_keys, not a binder.

#include <memory>
#include <string>

#include "entry/list_shape.h"

namespace zep {

std::shared_ptr<ListKeys> numbered_lines(std::string field);
std::shared_ptr<ListKeys> item_numbers();
std::shared_ptr<ListKeys> clipboard_append(std::string field);
// The line's number field, description field and (assets) code field;
// `description_width` cuts a transferred description (0: the whole).
std::shared_ptr<ListKeys> repetitive_entries(std::string line_field, std::string description_field,
                                             std::string code_field, std::size_t description_width);
std::shared_ptr<ListKeys> line_transfer();
std::shared_ptr<ListKeys> marks(std::string field);
std::shared_ptr<ListKeys> insert_key();

}  // namespace zep
