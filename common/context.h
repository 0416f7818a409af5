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
#include <string>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/terminal/colour.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/screen.h"

namespace runtime::table {
class Engine;
}

namespace zep {

using runtime::terminal::Attr;

// One numbered text window. Colours are attributes; rows and columns are
// screen positions (inclusive). For the shadowed kind the bottom row already
// includes the two rows added at definition.
struct WindowSlot {
  int number = 0;
  Attr colour[3] = {7, 7, 7};           // colour 1, 2, 3
  int top = 0, left = 0, bottom = 0, right = 0;
  int kind = 0;                         // 0 plain, 1 framed around, 2 framed on edge, 7 shadowed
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
  int CONT_OLD = 0;                     //   its window kind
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
};

// Rebuilds CORNORM, CORLIMP, CORSELE and CORMENU from the colour variables
// and makes CORNORM the colour set in force.
void compose_colour_sets(Context& ctx);

}  // namespace zep
