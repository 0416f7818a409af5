#pragma once
// The CPF check-digit test used as the validation of every CPF entry.
//
// A CPF is held as 11 characters, digits only: positions 1 to 9 the base
// digits, 10 and 11 the check digits; a blank counts as 0 in the sums.

#include <string_view>

#include "common/context.h"

namespace zep {

// The two check digits of the first nine positions, e.g. "111444777" -> {3, 5}.
struct CheckDigits {
  int first = 0;
  int second = 0;
};
CheckDigits cpf_check_digits(std::string_view cpf);

// True when the entry may be accepted. An empty CPF is accepted when not
// required; when required it runs the search by name (name_search 1, then
// true) or is refused without a message. Fewer than nine base digits give
// "ATENCAO!! CPF está incompleto."; wrong check digits give "ATENCAO!! CPF
// está incorreto. " with "O dígito correto deve ser:" and the right digits.
bool VAL_CPF(Context& ctx, std::string_view cpf, bool required, int name_search = 0);

}  // namespace zep
