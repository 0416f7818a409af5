#pragma once
// The terminal's printer configuration as start-up needs it: the control
// sequence notation of the printer models and the rebuilding of the control
// strings from the terminal's CONFIMP row.
//
// Control sequence notation. A stored sequence is text in which
//   <nnn>   three decimal digits: the byte with that code
//   <ESC>   (any case) byte 27
//   <###>   the three characters "###"; marks the model as a laser printer
// and every other character stands for itself. "<" followed by three
// characters that are not digits reads as the byte 0 (their leading digits,
// none); a "<" too near the end to hold five characters stands for itself.

#include <string>
#include <string_view>

#include "common/context.h"

namespace zep {

// Decodes one stored sequence into the bytes to send. Without any "<" the
// text comes back without leading and trailing blanks. "<###>" sets
// TEM_LASER.
std::string MONTASTRG(Context& ctx, std::string_view sequence);

// Opens CONFIMP (table 57), refreshes NOMEREDE with the system's default
// printer, finds the terminal's row and appends it with the defaults when it
// is missing (record lock, 5 seconds), then rebuilds STRING0 ... STRING4 from
// SEQ0 ... SEQ3 (SEQ3 split at its first "//"), TEM_LASER reset first.
// Leaves CONFIMP open, current and positioned on the terminal's row. False
// when CONFIMP cannot be opened or the terminal has no row (the strings are
// then empty).
bool CRIA_SEQ(Context& ctx);

// The name of the system's default printer: ctx.system.default_printer when a test
// installed one, otherwise the destination `lpstat -d` names; "" when there
// is no printing service or no default printer.
std::string default_printer_name(Context& ctx);

// Reads "system default destination: NAME" (or its translations: the text
// after the last ": ") from `lpstat -d` output; "" for "no system default
// destination" and anything else without a name.
std::string parse_lpstat_default(std::string_view output);

}  // namespace zep
