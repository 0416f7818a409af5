#include "common/utilities.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::codepage::cp860;

// The file-system form of a path held in code page 860.
fs::path os_path(std::string_view cp860_path) { return fs::path(runtime::codepage::to_utf8(cp860_path)); }

bool is_directory(std::string_view cp860_path) {
  std::error_code ec;
  return !cp860_path.empty() && fs::is_directory(os_path(cp860_path), ec);
}

bool make_directory(std::string_view cp860_path) {
  std::error_code ec;
  fs::create_directory(os_path(cp860_path), ec);
  return !ec && is_directory(cp860_path);
}

// The number at the start of a text as the program's VAL reads it: blanks,
// an optional sign, digits, an optional "." and digits; 0 when none.
double leading_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string digits;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.' && !point) {
      point = true;
      digits += c;
    } else {
      break;
    }
  }
  return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr) + 0.0;
}

long two_digits_at(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  return static_cast<long>(leading_number(s.substr(pos, 2)));
}

std::string two_digits(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

}  // namespace

std::string BAR_DIR(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string BAR_FORA(std::string_view path) {
  std::string out(path);
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string TIRA_DIR(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool VERDIR(std::string_view path) { return is_directory(BAR_FORA(trim(path))); }

bool CONFER_DIR(Context& ctx, std::string_view path) {
  if (VERDIR(path)) return true;
  MENS(ctx, MessageMode::kStatusLine, "<Dir> " + std::string(path) + cp860("não encontrado. Assumiremos o default"));
  return false;
}

bool LF_ISFILE(std::string_view name, bool folder) {
  const std::string n = trim(name);
  if (n.empty()) return false;
  std::error_code ec;
  const auto st = fs::status(os_path(folder ? BAR_FORA(n) : std::string(n)), ec);
  if (ec) return false;
  return folder ? fs::is_directory(st) : fs::is_regular_file(st);
}

bool CRIADIR(std::string_view path) { return make_directory(BAR_FORA(trim(path))); }

std::string GETDIR() {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ec ? std::string("/") : runtime::codepage::from_utf8(here.string());
}

bool ESPCIF(Context& ctx, std::string_view path) {
  if (trim(path).starts_with('/')) return true;
  AVISOSN(ctx, cp860("Especifique a pasta completa, começando por /"), DialogKind::kOk);
  return false;
}

bool CRI_NDIR(Context& ctx, std::string_view path, std::string_view purpose) {
  CallFrame frame(ctx, "CRI_NDIR", __LINE__, __FILE__);
  const std::string p = BAR_FORA(trim(path));
  if (p.empty()) return false;
  if (is_directory(p)) return true;
  if (AVISOSN(ctx, cp860("Diretório novo para ") + std::string(purpose) + "? Cria-o ?", DialogKind::kYesNo) != 'S') return false;
  if (make_directory(p)) return true;
  // Level by level: every folder up to each "/" after the root, then p itself.
  for (std::size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
    make_directory(p.substr(0, slash));
  if (make_directory(p)) return true;
  AVISOSN(ctx, "Problemas ao criar a pasta " + p, DialogKind::kOk);
  return false;
}

long HORA_SEG(std::string_view t) { return two_digits_at(t, 0) * 3600 + two_digits_at(t, 3) * 60 + two_digits_at(t, 6); }

std::string SEG_HORA(long seconds) {
  seconds %= 86400;
  if (seconds < 0) seconds += 86400;
  return two_digits(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" + two_digits(seconds % 60);
}

std::string SEG_HOR_2(long seconds) {
  if (seconds < 0) seconds = 0;
  return two_digits(seconds / 86400 % 99) + "D" + two_digits(seconds / 3600 % 24) + "h" +
         two_digits(seconds / 60 % 60) + "m";
}

runtime::Value TEMPO_PAS(std::string_view start, std::string_view end, int form) {
  long secs = HORA_SEG(end) - HORA_SEG(start);
  if (secs < 0) secs += 86400;
  if (form == 1) return SEG_HORA(secs);
  return static_cast<double>(secs);
}

std::string TRAZ_MES(int month) {
  static const char* const kMonths[12] = {"Janeiro  ", "Fevereiro", "Marco    ", "Abril    ",
                                          "Maio     ", "Junho    ", "Julho    ", "Agosto   ",
                                          "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};
  if (month < 1 || month > 12) return std::string(9, ' ');
  return kMonths[month - 1];
}

double CAR_TO_VAL(std::string_view text) {
  std::string s;
  bool comma = false;
  for (char c : text) {
    if (c == '.') continue;
    if (c == ',' && !comma) {
      comma = true;
      s += '.';
      continue;
    }
    s += c;
  }
  return leading_number(s);
}

double DESPREZA(double value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  // Written with two more decimals; a value wider than `width` is written in
  // full rather than as asterisks, so it is never lost.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%*.*f", std::clamp(width, 0, 100), decimals + 2, value);
  std::string s(buf);
  s.resize(s.size() - 2);
  return leading_number(s) + 0.0;
}

int CENTER(std::string_view text, int width) {
  const int len = static_cast<int>(text.size());
  return len > width ? 0 : (width - len) / 2;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace zep
