#pragma once
// Context group: this terminal's colours. Written by start-up from the
// terminal's CORES row (CRIACOR, through store/settings.h) and by the colour
// customisation; read by every screen. A new terminal's CORES row is
// written with these start values (store/settings.h: add_start_values).

#include <string>

namespace zep {

struct Colours {
  // Nine attributes and eight colour pairs.
  int COR_TEL1 = 30;
  int COR_TEL2 = 31;
  int COR_TEL3 = 63;
  int COR_MENS = 112;
  int COR_PEGA = 15;
  int COR_HELP = 78;
  int COR_FERID = 28;
  int COR_ESCOL = 79;
  int COR_ENCHE = 31;
  std::string COR_1_CLI = "GR+/B";
  std::string COR_2_CLI = "W+/B";
  std::string COR_INI = "W+/B";
  std::string COR_SAY = "N/W+";
  std::string COR_GET = "W/N";
  std::string COR_CLI_HE = "GR+/R";
  std::string COR_ESC_CL = "W/R+";
  std::string COR_ENCH_C = "W+/B";
  // The composed colour sets (compose_colour_sets rebuilds them).
  std::string CORNORM = "N/W+,W/N,N/N,N/N,N/W+";
  std::string CORLIMP = "GR+/B,W/N,N/N,N/N,N/W+";
  std::string CORSELE = "GR+/R,W/N,N/N,N/N,N/W+";
  std::string CORMENU = "GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B";
  // The colour set in force (what entry fields and the diagnostics list use).
  std::string colour_set = "N/W+,W/N,N/N,N/N,N/W+";
};

}  // namespace zep
