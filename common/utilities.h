#pragma once
// Small shared routines: folder paths, times of day and durations, month
// names, numbers typed with Brazilian separators, centring.
//
// Paths are absolute POSIX paths held as code-page-860 text; they keep their
// case and are compared exactly. The root "/" keeps its slash everywhere.
// Texts reach the file system converted to UTF-8. Blanks around a path (the
// padding of a table field) are not part of it.

#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/base/value.h"

namespace zep {

// --- Folder paths.

// The path with "/" appended unless it ends in one; an empty path gives "/".
std::string BAR_DIR(std::string_view path);
// The path without one trailing "/"; the root "/" stays "/".
std::string BAR_FORA(std::string_view path);
// The part after the last "/"; the whole text when there is none.
std::string TIRA_DIR(std::string_view path);
// Whether the folder exists (one trailing "/" is ignored).
bool VERDIR(std::string_view path);
// VERDIR; when false the status line says "<Dir> " path "não encontrado.
// Assumiremos o default".
bool CONFER_DIR(Context& ctx, std::string_view path);
// Whether that folder (folder true) or that file (folder false) exists.
bool LF_ISFILE(std::string_view name, bool folder = false);
// Creates that one folder; true on success.
bool CRIADIR(std::string_view path);
// The current folder.
std::string GETDIR();
// The validation of folder entries: true for an absolute path; otherwise the
// dialog "Especifique a pasta completa, começando por /" and false.
bool ESPCIF(Context& ctx, std::string_view path);
// Makes sure the folder exists: asks "Diretório novo para <purpose>? Cria-o ?"
// and creates it with every missing level. False when the user says no or the
// folder cannot be made (after the dialog "Problemas ao criar a pasta <path>").
bool CRI_NDIR(Context& ctx, std::string_view path, std::string_view purpose);

// --- Times of day ("hh:mm:ss") and durations.

long HORA_SEG(std::string_view time_of_day);
// Hours taken modulo 24.
std::string SEG_HORA(long seconds);
// "ddDhhhmmm": days modulo 99, hours modulo 24, minutes modulo 60.
std::string SEG_HOR_2(long seconds);
// Seconds from start to end, past midnight when end is earlier; as a time of
// day (text) when form is 1, else a number.
runtime::Value TEMPO_PAS(std::string_view start, std::string_view end, int form = 0);
// The month's name padded to 9 characters ("Marco    "); 9 blanks outside 1-12.
std::string TRAZ_MES(int month);

// --- Numbers.

// "1.234.567,89" -> 1234567.89: every "." removed, the first "," the decimal
// point; reading stops at the first character that is not part of a number.
double CAR_TO_VAL(std::string_view text);
// The value cut to `decimals` decimals: written with `width` and two more
// decimals, the last two digits dropped (the two extra digits absorb binary
// fractions such as 0.29 held as 0.28999...).
// The text without the blanks at either end (fields are stored blank-padded).
std::string trim(std::string_view text);

double DESPREZA(double value, int width, int decimals = 2);
// The column that centres the text in `width`: half the width minus half the
// text's length, 0 when the text is longer.
int CENTER(std::string_view text, int width = 80);

}  // namespace zep
