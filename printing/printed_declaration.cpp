/*
 * Looks up a code's name in countries; an unknown code gives 40 blanks.
 */
#include "printing/printed_declaration.h"

namespace zep {

std::string PrintedDeclaration::country_name(const std::string& codpais) const {
  for (const auto& [code, name] : countries)
    if (code == codpais) return name;
  return std::string(40, ' ');
}

}  // namespace zep
