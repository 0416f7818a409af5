#pragma once
// The printer models (PRINTS, work area 41), mode 33 of the list editor:
// "Ativa" (S marks the model in use), "Nome Impressora" and the four control
// sequences "  Reduzido  ", "   Normal   ", "Avanço Prop.", "Expandido";
// rows 13-21 × columns 2-76 in framed window 2, Enter through "Expandido",
// the footer "Selecione a impressora com [S] - Verique a sequencia no manual
// de sua impressora". PRINTS is created empty and its models are the users'
// own, so the list takes new rows (Ins, the append row; appends wait for the
// shared table) and Del removes one. Opened by the printer set-up (ESC_IMP).

#include "entry/list_shape.h"

namespace zep {

ListSpec printer_models_list();

}  // namespace zep
