#pragma once
// Fixed drawings of the screens: the title screen.

#include "common/context.h"

namespace zep {

// Defines window slot 7 at rows 6-21, columns 20-69 (plain; text colour
// COR_ENCHE, frame colour COR_TEL2), opens it and writes the title screen:
// the digits 2009 drawn large with box characters and, on its last row,
// "Terminal " NUSU "   ZEP Versão " VERSAO, centred.
void draw_title_screen(Context& ctx);

}  // namespace zep
