#pragma once
// Print selection and the print run: the "&Selecao" items that fix, per
// workstation, what will be printed (kept in the terminal's CONFIG row),
// and "&Impressao", which prints it for one, several or all taxpayers.

#include <string>
#include <vector>

#include "common/context.h"
#include "declaration/PRINCRUR.h"
#include "printing/cash_book.h"
#include "printing/printed_declaration.h"

namespace zep {

// The "&Selecao" items 41 to 48 (the menu code). Items 41 to 45 open the
// chooser of their option list (MTELAIMP) starting on the current value;
// a choice stores the value, brings AQUEMOD and AQUEPAG within what the
// printout allows and writes the five choices into the terminal's CONFIG
// row (record lock, 5 seconds). Answers the chosen entry's text (the menu
// caption follows it), "" when nothing was chosen.
std::string SELITEMIMP(Context& ctx, int item);

// One option list of the print selection: its entries (code page 860,
// all as wide as the list), hot keys and status-line help per entry.
struct PrintOptionList {
  const std::vector<std::string>* entries = nullptr;
  int width = 0;
  std::string hot_keys;
  std::vector<std::string> help;  // UTF-8
};

// The list item 41 ... 45 offers for the current printout.
PrintOptionList print_option_list(const Context& ctx, int item);

// Draws the print option chooser: window slot 4, framed, its box from row 4,
// column 48, one row per entry and as wide as the list.
void MTELAIMP(Context& ctx, const PrintOptionList& list);

// --- The print run.
//
// Invariants of a run:
//  (1) the output target is opened once, by the first taxpayer that is
//      printed (ARQ_IMP is " " until then): a run that prints nobody opens
//      nothing (no file, no job, no PDF, nothing handed to nodosimp);
//  (2) every taxpayer is printed from a whole declaration, read under the
//      six tables' file locks (print_copy.h); one that cannot be read is
//      skipped with a message naming him, never printed in part;
//  (3) this terminal's scratch tables PRA_1<nn> ... PRA_6<nn> are never
//      touched: they keep the last interrupted declaration for F4;
//  (4) the abandon check runs before and after every page set; once CAN_IMP
//      is set nothing more is printed and nothing is handed to nodosimp.

// Code 51 "&Impressao": chooses the taxpayers as AQUECON says (the CPF
// prompt, the marking list "Selec", or all of them) and runs FAZIMP.
void SELECIONA(Context& ctx);

// The run over the chosen taxpayers: `only` is the CPF of the one taxpayer
// of an individual run; empty for several (the marked ones) or all, in the
// register's order in force. `e` keeps the selection window's progress bar.
void FAZIMP(Context& ctx, Editing& e, const std::string& only);

// One taxpayer, the register's current row: reads the declaration, opens
// the target when the run has none yet, prints the page set NRO_VIAS times.
void IMPRESSAO(Context& ctx, Editing& e);

// Page set n of the declaration: 1 annex page 1 (and page 2 with "Todas"),
// 2 annex page 2, 3 cash book, 4 notes; nothing once CAN_IMP is set.
void FOLHA(Context& ctx, const PrintedDeclaration& d, int n);

// Page set 3: the book of the chosen months, then, for one taxpayer, "more
// months?" and "the summary?" (for several or all, the summary as IMPR_RESU
// says).
void LIVRO_CAIXA(Context& ctx, const PrintedDeclaration& d);

// The cash-book options (kind 2: the cash book): the month dialog, then
// "Avança página em cada mês ?", "Calcula e Imprime saldo anterior ?" and,
// for several or all taxpayers, "Deseja imprimir o Resumo de Todos os
// meses?". False when the user escapes the month dialog.
bool ESCOLHE_COMO(Context& ctx, int kind);
// The month window "Imprimir": all months, one month, a range. False on Esc.
bool ESCOLHE_MES(Context& ctx);

// The choices of the print selection as the cash book takes them.
CashBookChoice cash_book_choice(const Printing& p);

}  // namespace zep
