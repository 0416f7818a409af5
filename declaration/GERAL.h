#pragma once
// The pop-up list shared by every look-up of the program, and the status
// look-up.
//
// A modal list window over one table, chosen by the entry field being
// edited (or a field name the caller gives):
//   M->CPF, M->CPF1, M->CPF2, M->NOMECONTR  the register (9) in its current
//       order: name (40), CPF, status; footer "Nro. de Declaraçoes." with the
//       number of taxpayers
//   CODIGO      asset codes, CODABENS (21)
//   M->ORIGEM, M->DESTINO  the working-folder list (26)
//   I8_3        countries, TABPAIS (60)
//   M->ESTATUS  statuses, STATUS (44)
// Arrows, PgUp, PgDn, Home and End move; Enter takes the row, Esc closes
// without taking anything. In the taxpayer list a digit jumps to the first
// CPF not smaller than it (CPF order), another character to the first name
// not smaller than it in capitals (name order); F1 name order, F2 CPF order,
// F3 status order. Deleted rows are never listed. The window is centred;
// the screen under it, the current work area and its order come back as
// they were (the register's order excepted, which the list may change:
// GERAL1 and GERAL4 put it back in CPF order).
//
// The taxpayer list is at most 76 columns wide, so that it fits the screen.

#include <optional>
#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/base/value.h"

namespace zep {

// What a list handed back: nullopt when nothing was taken.
using Picked = std::optional<runtime::Value>;

// The list of the field. Taxpayers from M->CPF or M->NOMECONTR: CPF and
// NOMECONTR become the row's and the answer is its CPF; from M->CPF1 or
// M->CPF2 the answer is the row's CPF. Folders: the folder; asset codes,
// countries, statuses: the code. A field without a list answers nullopt.
Picked GERAL(Context& ctx, std::string_view field);
// The taxpayer list in name order (GERAL1) or status order (GERAL4), from
// the top; the register is back in CPF order afterwards.
Picked GERAL1(Context& ctx);
Picked GERAL4(Context& ctx);
// The code picked from the list of `field`: 0 when nothing (three blanks
// for a country).
runtime::Value GERAL2(Context& ctx, std::string_view field);
// The list of `field`, the value taken as GERAL answers it.
Picked GERAL3(Context& ctx, std::string_view field);

// The status look-up. Mode 3 answers the description of `code` (13 blanks
// when STATUS lacks it). Mode 1 (the status field's check on page 1) opens
// the status list when the code is missing, takes the code picked into
// `code`, and shows the description at row 4, column 9; other modes show
// it there without the list. The work area current before is current again.
std::string VE_STAT(Context& ctx, int& code, int mode);

// "999.999.999-99" of an eleven-digit CPF.
std::string cpf_picture(std::string_view cpf);

}  // namespace zep
