#include "common/cpf.h"

#include <string>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

using runtime::codepage::cp860;

int digit_at(std::string_view cpf, std::size_t i) {
  if (i >= cpf.size()) return 0;
  const char c = cpf[i];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

CheckDigits cpf_check_digits(std::string_view cpf) {
  int first_sum = 0, second_sum = 0;
  for (int i = 0; i < 9; ++i) {
    const int d = digit_at(cpf, static_cast<std::size_t>(i));
    first_sum += d * (i + 1);
    second_sum += d * (9 - i);
  }
  CheckDigits c;
  c.first = first_sum % 11;
  if (c.first == 10) {
    c.first = 0;
    second_sum += 9;
  }
  c.second = second_sum % 11;
  if (c.second == 10) c.second = 0;
  return c;
}

bool VAL_CPF(Context& ctx, std::string_view cpf, bool required, int name_search) {
  CallFrame frame(ctx, "VAL_CPF", __LINE__, __FILE__);
  if (trim(cpf).empty()) {
    if (!required) return true;
    if (name_search != 1) return false;
    if (ctx.services.name_search) ctx.services.name_search(ctx);
    return true;
  }
  if (trim(cpf.substr(0, 9)).size() < 9) {
    AVISOSN(ctx, cp860("ATENCAO!! CPF está incompleto."), DialogKind::kOk);
    return false;
  }
  const CheckDigits c = cpf_check_digits(cpf);
  const bool ok = cpf.size() >= 11 && cpf[9] == static_cast<char>('0' + c.first) &&
                  cpf[10] == static_cast<char>('0' + c.second);
  if (ok) return true;
  AVISOSN(ctx,
          MessageLines{cp860("ATENCAO!! CPF está incorreto. "),
                       cp860("O dígito correto deve ser:") + std::to_string(c.first) + std::to_string(c.second)},
          DialogKind::kOk);
  return false;
}

}  // namespace zep
