#pragma once
// The colour editor of a workstation: eight screen elements, a palette of
// the 128 attributes with a dark background (rows are backgrounds 0 to 7,
// columns foregrounds 0 to 15) and a sample box. Moving over the palette
// gives the chosen element that colour at once; ending the choice (Enter or
// Esc, both keep it) composes the colour sets again and stores the colours
// in CORES under the terminal number, from which start-up loads them.
//
// Element          attribute   colour pair   shown at once
//   Texto            COR_TEL1    COR_1_CLI     yes
//   Contorno         COR_TEL2    COR_2_CLI     yes
//   Item Escolhido   COR_ESCOL   COR_ESC_CL    yes
//   Sombra 3D        COR_TEL3    -             yes
//   Entr. de dados   COR_PEGA    COR_GET       no (the sample when next drawn)
//   Mensagens        COR_MENS    COR_SAY       the message window's first colour
//   Help e Avisos    COR_HELP    COR_CLI_HE    no (the sample when next drawn)
//   Fundo Geral      COR_ENCHE   COR_ENCH_C    yes: the whole screen again
// COR_INI and COR_FERID are stored with the others and not changed here.

#include "common/context.h"

namespace zep {

// The menu command "Mudar as &Cores".
void MODCOR(Context& ctx);

// Stores the workstation's seventeen colour values in its CORES row,
// appending the row when the terminal has none; the row or the append is
// waited for up to 5 seconds. False, with the user told, when nothing was
// stored (the colours stay in use until the program ends).
bool GRAVACOR(Context& ctx);

}  // namespace zep
