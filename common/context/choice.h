#pragma once
// Context group: the state of the choice lists and pop-up lists. Written and
// read by ESC_OPCAO, ESC_ITEM and their callers (common/dialogs.h); the menu
// clears MENSMENU before a print choice.

#include <string>
#include <vector>

namespace zep {

struct Choice {
  int POSVER = 1;                       // current item of a choice list
  int POSHOR = 1;                       // current item across
  int ULTPOS = 0;                       // item current when the list was left
  std::string OPCOES{};                 // n-th character: hot letter of item n
  std::vector<std::string> MENSMENU{};  // status-line description of each item (cp860)
  std::string NADA{};                   // pop-up list selection, set before the calculator
  std::string QUALHLP{};
};

}  // namespace zep
