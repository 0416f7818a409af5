#pragma once
// Context group: the current taxpayer and declaration. Written by start-up
// (the last CPF of the terminal's CONFIG row), the menu (the activity
// location) and, next, the CPF prompt and declaration editing, which read
// them; ULT_CPF is written back at exit.

#include <memory>
#include <string>

#include "runtime/base/date.h"

namespace zep {

struct Declaration {
  std::string CPF = std::string(11, ' ');
  std::string NOMECONTR = std::string(53, ' ');
  std::string ULT_CPF = std::string(11, ' ');  // CPF of the last taxpayer used
  std::string CTIPOATV = " ";                  // activity location: " " Brazil, "X" abroad
  std::string DIRDOIR = std::string(40, ' ');  // income-tax program folder of the taxpayer shown
  runtime::Date DT_LC{};                       // today at start-up
  // What the declaration command keeps for its entry pages from one
  // taxpayer to the next (entry/page_loop.h: CALC_MENS, the calculator, the
  // clipboard); empty until the first page loop, made anew when the command
  // starts (begin_declaration_command).
  std::shared_ptr<void> entry_pages{};
  bool LTOHELP = false;  // a help text is showing: further requests are ignored (common/help.h)
};

}  // namespace zep
