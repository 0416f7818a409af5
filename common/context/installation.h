#pragma once
// Context group: the installation's settings, DEFINE's single row. Written
// by start-up (through store/settings.h) and the dollar-rate command; read
// by declaration editing (the save mode) and the computation (the rate).
// A new DEFINE row is written with these start values.

#include <string>

namespace zep {

struct Installation {
  int COMO_SAL = 2;   // save mode: 1 automatic, 2 manual, 3 only at the end
  int TEMP_SAL = 15;  // minutes between automatic saves
  int TEMP_DES = 2;
  double NVALDOLAR = 2.3362;         // dollar rate (VAL_DOLAR)
  std::string CVALDOLAR = "2.3362";  // NVALDOLAR, width 6 with 4 decimals
};

}  // namespace zep
