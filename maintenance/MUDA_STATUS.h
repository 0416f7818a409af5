#pragma once
// The declarations' status: the menu command "Ca&dastro Status" offers
// " Alterar situação " (the status code of each taxpayer, the list of mode
// 21 over the register in status order) and " Cadastrar status " (the
// installation's table of status descriptions, STATUS, the list of mode 13),
// again and again until Esc.
//
// STATUS comes with the installation and is never created here: without it
// "Cadastrar status" tells the user so instead of showing an empty list.

#include "common/context.h"

namespace zep {

void MUDA_STATUS(Context& ctx);

}  // namespace zep
