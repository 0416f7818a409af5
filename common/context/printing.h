#pragma once
// Context group: the print choices (the terminal's CONFIG row, written back
// at exit), the terminal's printer row (CONFIMP) with the control strings
// built from it, the option lists of the "&Selecao" menu and the state of
// the print run. Written by start-up, the print choices, the printer set-up
// and the print run (printing/COMUMIMP.h); read by the menu's captions and
// the printouts.
// A new terminal's CONFIG and CONFIMP rows are written with the start values
// of the members bound to them (store/settings.h).

#include <memory>
#include <string>
#include <vector>

namespace zep {

class PrintOutput;  // the open output target of a print run (printing/COMUMIMP.cpp)

struct Printing {
  int AQUEIMP = 1;            // what to print (ALISTIMP)
  int AQUEMOD = 1;            // paper (NOMEMOD / NOMECONT)
  int AQUEPAG = 1;            // pages (NOMEPAGR / NOMEUNI)
  int AQUECON = 1;            // which taxpayers (NOMECON)
  int ATVQUAL = 1;            // activity location to print: 1 Brazil, 2 abroad
  std::string MOSIMP = "S";   // list the printers before printing
  std::string MOSTEL = "S";   // show the text on screen before printing
  std::string ARQ_IMP = " ";  // output target; " " until a print run opens it
  int NRO_VIAS = 1;           // copies
  std::string CVIAS = "1";    // copies as the menu shows them
  // The printer row and what is built from it.
  std::string STRING0{};  // normal pitch
  std::string STRING1{};  // condensed pitch
  std::string STRING2{};
  std::string STRING3{};  // expanded print on
  std::string STRING4{};  // expanded print off
  int TEM_LASER = 0;      // non-zero: the model's sequences hold "<###>"
  int NROIMPR = 1;
  std::string LOCIMPR = "L";  // "L" local port or file, "R" the spooler printer
  int NROLPT = 1;
  int NROCOM = 0;
  std::string SAIDAPR{};
  std::string NOMEIMP = "Impressora padr";  // a new row's, cut to its C 15
  std::string NOMEREDE{};                   // the system's default printer, trimmed
  std::string SEQ0{}, SEQ1{}, SEQ2{}, SEQ3{};  // the chosen model's stored sequences (ESC_IMP)
  // Option lists of the print selection (cp860, blank-padded) and the
  // highest AQUEMOD / AQUEPAG each AQUEIMP allows.
  std::vector<std::string> ALISTIMP{};
  std::vector<std::string> NOMEMOD{};
  std::vector<std::string> NOMECONT{};
  std::vector<std::string> NOMEPAGR{};
  std::vector<std::string> NOMEUNI{};
  std::vector<std::string> NOMECON{};
  std::vector<std::string> NOMEATV{};
  std::vector<int> AQUEIT2{};
  std::vector<int> AQUEIT3{};
  // The print run: its output (opened by PREP_IMP, closed by
  // close_print_target; empty between runs), its cancel flag, the
  // printouts' row counter, page limit and divider lines.
  std::shared_ptr<PrintOutput> output{};
  bool CAN_IMP = false;  // the user abandoned the run, or its output failed
  int QLIN = 0;          // the printouts' own row counter
  int NROLINHAS = 60;    // page line limit of the annex printout
  std::string LIN_DIV1 = std::string(80, '_');   // 79 '-' (printer) or 80 '_' (text-printer mode)
  std::string LIN_DIV2 = std::string(135, '_');  // 132 '-' or 135 '_'
  // --- The print run's choices (printing/IMPRUR.h; printouts).
  std::string CQUALPAIS = " ";   // location printed: " " Brazil, "X" abroad
  int QUEMES = 1;                // cash book: 1 all months, 2 one month, 3 a range
  int MES_INIC = 1;
  int MES_FINAL = 12;            // above 12 acts as December
  std::string AVANCA_PAG = "S";  // every month on new sheets
  std::string CALC_SALD = "N";   // compute and print the previous balance
  std::string IMPR_RESU = "N";   // the yearly summary after each book (several or all taxpayers)
};

}  // namespace zep
