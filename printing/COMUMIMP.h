#pragma once
// The terminal's printer configuration and the print run's output: the
// control sequence notation of the printer models, the rebuilding of the
// control strings from the terminal's CONFIMP row, the opening and closing
// of the output target, the readiness check, the abandon check and the
// hand-over to the text-printer utility.
//
// Output targets on Linux (ARQ_IMP names the one open):
//   NOMEIMP "NAO DOS"       LOCTRAB + "NAO-DOS.TXT", handed to nodosimp
//   NROLPT = NROCOM = 0     LOCTRAB + SAIDAPR + ".TXT" (blank: "RELATOR.TXT")
//   LOCIMPR "R"             a raw job on the CUPS destination NOMEREDE
//   NROLPT n                /dev/usb/lp(n-1) or /dev/lp(n-1) when it can be
//                           written, otherwise a raw job on the CUPS default
//                           destination; PRONTO first
//   NROCOM n                /dev/ttyS(n-1)
// Every file target also gets a PDF of the same stem (".pdf") when it closes.
//
// Control sequence notation. A stored sequence is text in which
//   <nnn>   three decimal digits: the byte with that code
//   <ESC>   (any case) byte 27
//   <###>   the three characters "###"; marks the model as a laser printer
// and every other character stands for itself. "<" followed by three
// characters that are not digits reads as the byte 0 (their leading digits,
// none); a "<" too near the end to hold five characters stands for itself.

#include <string>
#include <string_view>

#include "common/context.h"
#include "printing/print_stream.h"

namespace zep {

// Decodes one stored sequence into the bytes to send. Without any "<" the
// text comes back without leading and trailing blanks. "<###>" sets
// TEM_LASER.
std::string MONTASTRG(Context& ctx, std::string_view sequence);

// Opens CONFIMP (table 57), refreshes NOMEREDE with the system's default
// printer, finds the terminal's row and appends it with the defaults when it
// is missing (record lock, 5 seconds), then rebuilds STRING0 ... STRING4 from
// SEQ0 ... SEQ3 (SEQ3 split at its first "//"), TEM_LASER reset first.
// Leaves CONFIMP open, current and positioned on the terminal's row. False
// when CONFIMP cannot be opened or the terminal has no row (the strings are
// then empty).
bool CRIA_SEQ(Context& ctx);

// Opens CONFIMP and stands on the terminal's row (found by NRO_TERM),
// appending it with the defaults when missing. False, told, when neither.
bool printer_row(Context& ctx);

// --- The printer set-up ----------------------------------------------------

// The set-up dialog of "&6-Seleção Impressora": " Impressora " (the model
// name field, confirmed into ESC_IMP) and " Porta de saída " (the port
// window), offered until Esc; the port is written to the terminal's row.
void CONFIMP(Context& ctx);

// The model choice: the printer-model list (PRINTS), then the first row
// marked "S" (else the first row) becomes the model, every other "S" turns
// "N"; its name and sequences go into the terminal's row and CRIA_SEQ
// rebuilds the strings. An empty list leaves name and sequences blank.
// False when the choice could not be stored.
bool ESC_IMP(Context& ctx);

// The printer-model list (PRINTS, current work area): rows can be added
// (Ins, the append row) and deleted (Del).
void edit_printer_models(Context& ctx);

// "&7-Configura NAO DOS": MOSIMP and MOSTEL from two Sim/Nao questions (Esc
// is Nao), for this run of the program only.
void text_printer_options(Context& ctx);

// "&8-Vias ": the number of copies (0 and Esc count as 1); answers the digit.
std::string ask_copies(Context& ctx);

// The name of the system's default printer: ctx.system.default_printer when a test
// installed one, otherwise the CUPS default destination; "" when there is no
// print server or no default destination.
std::string default_printer_name(Context& ctx);

// --- The print run's output ------------------------------------------------

// Opens the run's output target (table above), truncating a file, and sets
// the print stream to row 0, column 0; ARQ_IMP names the target. False, with
// the user told why, when the printer-off dialog was left with "Abandona",
// the file is held by another run, the stem is not a file name or the device
// cannot be opened; the run then ends as after "Abandona". With `append` a
// report file (both ports 0, not text-printer mode) is kept and written on at
// its end (the cash book's further months); its PDF covers the whole file.
bool PREP_IMP(Context& ctx, bool append = false);

// A file-name stem that stays in the temporary folder: no "/", "\\", "..",
// control bytes. Blank is valid (it means "RELATOR").
bool valid_file_stem(std::string_view stem);

// The readiness check: a serial port and the network option are ready;
// otherwise LPT_OK, and while it fails the dialog "Impressora  desligada ou
// sem papel" with "Abandona" (false), "Pronto" (test again) and "Ignore"
// (true); Esc shows the dialog again.
bool PRONTO(Context& ctx);

// True when the port is 1 to 9 and the default printer (NOMEREDE) exists on
// the print server, is not stopped and accepts jobs, whatever the port.
bool LPT_OK(Context& ctx, int port);

// Between page sets: discards the keys typed ahead up to an Esc; after an Esc
// asks "Abandona a impressão ???" and "Sim" sets CAN_IMP. An output that has
// failed is told and sets CAN_IMP too. Answers CAN_IMP.
bool PAREIMP(Context& ctx);

// The stream the printouts write into: the open target's, or one that
// discards everything when no target is open (after an abandon, say).
printing::PrintStream& print_stream(Context& ctx);

// Ends the run's output: the stream is flushed, a file gets its PDF and is
// released, a job goes to the print server. True when everything arrived
// (or nothing was open); otherwise the user is told and CAN_IMP is set.
bool close_print_target(Context& ctx);

// The divider lines for the printer mode: 80 and 135 underscores in
// text-printer mode, 79 and 132 hyphens otherwise.
void set_divider_lines(Context& ctx);

// The laser preamble of every page set when TEM_LASER is set: QLIN to 0 and,
// at row 0, column 0, ESC "&l74P" ESC "(s0P" (ejecting a partly printed page).
void write_laser_preamble(Context& ctx);

// Removes the final form feed of the text-printer file: when the byte before
// the last one is a form feed it becomes a blank. False when the file cannot
// be opened or is empty.
bool READSTREAM(Context& ctx, const std::string& file);

// Hands the text-printer file ARQ_IMP to nodosimp (in text-printer mode
// only, unless `reprint`): closes the selection window, removes the final
// form feed, shows "Aguarde! Preparando impressao Nao DOS....." and runs
// "nodosimp <file> 80 [pre/sel|pre|sel]" as MOSTEL and MOSIMP say, without
// a shell. An empty file gives "Nada para imprimir!!"; a utility that fails
// is told.
void IMP_TXT(Context& ctx, bool reprint = false);

// Code 52: hands the last text-printer file over again, or says
// "Selecione a impressora Nao DOS antes" when there is none.
void reprint_text_file(Context& ctx);

}  // namespace zep
