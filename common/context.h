#pragma once
// The one context object of the program: the console and clock it runs on and
// every program-wide variable, under the names the routines use. It is built
// in main (tests build one over a HeadlessBackend and a FixedClock) and
// handed by reference to every routine above the runtime; nothing of the
// program's state lives in globals.
//
// A plain aggregate: build it as `Context ctx{console, clock};` and the other
// members take their start values. Every member but the two references has a
// default initializer (`{}` at least), which keeps that form free of
// missing-initializer warnings. Later layers add their groups here.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/base/date.h"
#include "runtime/keys/key.h"
#include "runtime/terminal/colour.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/screen.h"

namespace runtime::table {
class Engine;
}

namespace zep {

using runtime::terminal::Attr;

// How a window is drawn.
enum class WindowKind : int {
  kPlain = 0,       // no frame
  kFramed = 1,      // frame one row above and one column left of the text
  kFramedEdge = 2,  // frame on the rectangle's edge
  kShadowed = 7,    // plain, with a shadow two rows deep below it
};

// One numbered text window. Colours are attributes; rows and columns are
// screen positions (inclusive). For the shadowed kind the bottom row already
// includes the two rows added at definition.
struct WindowSlot {
  int number = 0;
  Attr colour[3] = {7, 7, 7};           // colour 1, 2, 3
  int top = 0, left = 0, bottom = 0, right = 0;
  WindowKind kind = WindowKind::kPlain;
  std::string last_text{};              // cp860, repeats expanded, colour switches removed
};

// The cells under an open window, put back when it closes. At most one per
// slot; the stack's order is the order of opening.
struct SavedScreen {
  int slot = 0;
  runtime::terminal::SavedRegion region{};
};

// One active routine, as the diagnostics list shows it. The texts are string
// literals (routine names and __FILE__), so they outlive the record.
struct CallRecord {
  const char* routine = "";
  int line = 0;
  const char* file = "";
};

struct Context {
  // --- What the program runs on (not owned; both outlive the context).
  runtime::terminal::Console& console;
  runtime::Clock& clock;

  // --- Colours of this terminal: nine attributes and eight colour pairs.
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

  // --- Page layouts: the current layout and each layout's window origin.
  int NT = 11;                          // current layout number
  int NTA = 1;
  std::array<int, 13> ALJ{};            // top row of each layout's windows
  std::array<int, 13> ACJ{};            // left column of each layout's windows
  std::array<int, 13> ALJA{};
  std::array<int, 13> ACJA{};

  // --- Choice lists and messages.
  int POSVER = 1;                       // current item of a choice list
  int POSHOR = 1;                       // current item across
  int ULTPOS = 0;                       // item current when the list was left
  std::string OPCOES{};                 // n-th character: hot letter of item n
  std::vector<std::string> MENSMENU{};  // status-line description of each item (cp860)
  int TAM_OLD = 0;                      // kept message window: width (0: none kept)
  int NL_OLD = 0;                       //   its number of lines
  WindowKind CONT_OLD = WindowKind::kPlain;  //   its window kind
  int message_slot = 0;                 //   the slot it was opened in

  // --- Pop-up list selection (set by choice lists before the calculator).
  std::string NADA{};
  std::string QUALHLP{};

  // --- Windows: slots in order of first definition, and the saved screens of
  // the open ones.
  std::vector<WindowSlot> slots{};
  std::vector<SavedScreen> saved_screens{};

  // --- Diagnostics: the program's routines now active, outermost first, and
  // the command-line arguments.
  std::vector<CallRecord> calls{};
  std::vector<std::string> arguments{};
  std::vector<std::string> failures{};  // engine details of failures told to the user (note_failure)

  // --- Services of later layers, installed by the shell; empty until then.
  std::function<void(Context&)> calculator{};  // the calculator (Alt+A in choice lists)
  std::function<bool(Context&)> name_search{};  // the taxpayer search by name (VER_NOME)

  // --- Tables: the engine whose work areas the program opens by table
  // number (not owned; built in main), the folders and the terminal number.
  runtime::table::Engine* engine = nullptr;
  std::string NUSU = "00";    // this workstation's terminal number
  std::string DIRDEF{};       // the requested definitions folder (DIR2009)
  std::string ROTADEF{};      // definitions folder as resolved
  std::string ARQDEF{};       // ROTADEF with a trailing "/"
  std::string ROTATIVID{};    // working folder, from the configuration row
  std::string ROTA{};         // ROTATIVID trimmed
  std::string LOCARQ{};       // working folder with one trailing "/"
  std::string DIRORIG{};      // the working folder chosen at start-up
  std::string DIRTRAB{};      // temporary folder
  std::string LOCTRAB{};      // DIRTRAB with one trailing "/"
  bool MOS_MENS = false;      // show progress messages while opening tables
  bool REFAZ_IND = false;     // rebuild indexes on opening
  std::string APELIDO{};      // alias override for the next opening
  std::string VERSAO = "Lib.V";  // version label of the title box and title screen

  // --- Settings of this terminal (CONFIG; the print choices, ULT_CPF and the
  // folders are written back at exit) and of the installation (DEFINE). The
  // start values are those of a new terminal's row and of a new DEFINE.
  int AQUEIMP = 1;                // what to print (ALISTIMP)
  int AQUEMOD = 1;                // paper (NOMEMOD / NOMECONT)
  int AQUEPAG = 1;                // pages (NOMEPAGR / NOMEUNI)
  int AQUECON = 1;                // which taxpayers (NOMECON)
  int ATVQUAL = 1;                // activity location to print: 1 Brazil, 2 abroad
  std::string MOSIMP = "S";       // list the printers before printing
  std::string MOSTEL = "S";       // show the text on screen before printing
  std::string ULT_CPF = std::string(11, ' ');  // CPF of the last taxpayer used
  std::string XDRIVE = "A";       // drive offered for copies and backups
  int COMO_SAL = 2;               // save mode: 1 automatic, 2 manual, 3 only at the end
  int TEMP_SAL = 15;              // minutes between automatic saves
  int TEMP_DES = 2;
  double NVALDOLAR = 2.3362;      // dollar rate (DEFINE's VAL_DOLAR)
  std::string CVALDOLAR = "2.3362";  // NVALDOLAR, width 6 with 4 decimals

  // --- Current taxpayer and declaration editing.
  std::string CPF = std::string(11, ' ');
  std::string NOMECONTR = std::string(53, ' ');
  std::string DIRDOIR = std::string(40, ' ');
  bool LRECUPERA = false;
  runtime::Date DT_LC{};          // today at start-up
  int TELA = 0;
  int SO_MOS = 1;
  bool SEMHORA = false;
  bool TECLAMUDA = false;
  std::optional<int> M_ENT_EXIT{};  // no value until the list editor sets it
  int NLIN = 1;
  runtime::keys::Key ULTTECLA{};  // the last key read
  int OPCAO_1 = 1;                // code of the menu command being run
  std::string ORIGEM{};
  std::string DESTINO{};
  bool NAO_HLP = false;
  bool LTOHELP = false;           // a help text is showing: further requests are ignored
  int PROG = 0;

  // --- Main menu.
  int NPOSMENU = 1;               // menu-bar item current when the menu is shown (from 1)
  std::string CTIPOATV = " ";     // activity location of the declaration command: " " or "X"

  // --- Printing: the terminal's printer row (CONFIMP), the control strings
  // built from it, the print stream and the print choices.
  int NROLINHAS = 60;             // lines per printed page
  std::string ARQ_IMP = " ";      // output target; " " until a print run opens it
  int NRO_VIAS = 1;               // copies
  std::string CVIAS = "1";        // copies as the menu shows them
  std::string LIN72 = "\x1b&l74P";
  std::string STRING0{};          // normal pitch
  std::string STRING1{};          // condensed pitch
  std::string STRING2{};
  std::string STRING3{};          // expanded print on
  std::string STRING4{};          // expanded print off
  int TEM_LASER = 0;              // non-zero: the model's sequences hold "<###>"
  int QLIN = 0;
  int ALTUR = 0;
  int LARG = 0;
  std::string FEZ_TES = "N";
  bool CAN_IMP = false;
  int OPCIMP = 1;
  int QUEMES = 1;
  int MES_INIC = 1;
  int MES_FINAL = 12;
  std::string QUEMOSTRA{};
  std::string LIN_DIV1 = std::string(80, '_');
  std::string LIN_DIV2 = std::string(135, '_');
  int NROIMPR = 1;
  std::string LOCIMPR = "L";      // "L" local port or file, "R" the spooler printer
  int NROLPT = 1;
  int NROCOM = 0;
  std::string SAIDAPR{};
  std::string NOMEIMP = "Impressora padr";  // a new row's, cut to its C 15
  std::string NOMEREDE{};         // the system's default printer, trimmed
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

  // --- What the program takes from the system, replaceable by tests. Each
  // empty function means the real thing.
  // The value of an environment variable ("" when unset).
  std::function<std::string(std::string_view)> environment{};
  // Whether a folder lies on a network file system.
  std::function<bool(const std::string&)> network_test{};
  // The name of the system's default printer ("" when there is none).
  std::function<std::string()> default_printer{};

  // --- What the declaration command keeps for its entry pages from one
  // taxpayer to the next (entry/page_loop.h: CALC_MENS, the calculator, the
  // clipboard); empty until the first page loop, reset when the command
  // starts (begin_declaration_command).
  std::shared_ptr<void> entry_pages{};

  // --- Run state of the shell: set by the exit commands to end the menu loop.
  bool ending = false;
  int exit_code = 0;
};

// Rebuilds CORNORM, CORLIMP, CORSELE and CORMENU from the colour variables
// and makes CORNORM the colour set in force.
void compose_colour_sets(Context& ctx);

}  // namespace zep
