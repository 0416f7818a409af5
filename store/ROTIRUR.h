#pragma once
// Opening tables by number, creating missing tables and index files from the
// layouts (store/tables.h), the structure repair of the assets table, and the
// small housekeeping routines around them.
//
// ABERTURA knows every table by its table number: file name, folder, work
// area (the same number) and index keys. ABREARQ opens one table file into
// one work area, creating the file with CRIA when it is missing and building
// index files when they are missing. All routines report to the user
// themselves and answer true/false; none passes an error upward. They are
// thin entry points over the store's mechanism (store/access.h), which does
// the work and answers what happened; code that needs the reason of a
// failure (a table held elsewhere) calls the mechanism, and tells the user
// through store/report.h.
//
// File names. Folders are absolute paths (LOCARQ, ARQDEF, LOCTRAB, each with
// its trailing "/") and keep their case. The base name of a table is upper
// case, as the layouts write it, and the extensions we write are lower case:
// ZEP909.dbf, ZEP909.cdx, ZEP909B.cdx, HELPATXT.dbt. A file that already
// exists is found without regard to case in its folder, so tables written by
// other programs as zep909.DBF are opened, not created again beside them.
// Context paths are code-page-860 text; they reach the file system as UTF-8.
//
// Index files. Each holds one order. The first index file of a table is used
// as it is when it exists; only when it is missing (or empty: a build cut
// short) is it built, after the table has been packed, and whichever opener
// builds it fixes its key until the file is deleted again. The register's
// second and third index files (ZEP909B, ZEP909C) are rebuilt at every
// opening. After opening, the orders are the first, second and third index
// files in this sequence; order 1 is active and the area stands on its first
// record.
//
// Failures. A table another workstation holds exclusively gives false
// without a message (the callers that need it wait with their own). A file
// that is damaged or cannot be read or created gives a dialog naming the file,
// what could not be done and what the user can do (the engine's detail goes
// to the diagnostics list); nothing is rebuilt from it and nothing is
// written into it.

#include <optional>
#include <string>
#include <string_view>

#include "common/context.h"
#include "store/tables.h"

namespace zep {

// Opens table `number` into work area `number`; true when it (or the whole
// set) is open. `exclusive` counts for tables 1 to 6, 9 and 26; the others
// open shared.
//   1..6   ZEP<n>09 of the working folder, key CPF+ATV_EXTER (5: with DTOS(DT_LC))
//   9      ZEP909 with ZEP909B and ZEP909C (CPF, UPPER(NOMECONTR), ESTATUS)
//   26     DIRAR<nn>; an empty list gets the definitions folder, selected "S"
//   41..44, 56, 57, 60  PRINTS, CONFIG, DEFINE, STATUS, CORES, CONFIMP, TABPAIS
//   45     HELPATXT, only when both its table and its memo file exist; shows
//          nothing otherwise (answers whether it opened)
//   0 and every other number: closes every table (0 also runs CORRECAO on
//          the working folder), then opens 21 CODABENS, 22 AUXABENS,
//          23 AUXCAIXA, 36 DIRET<nn> and 26 DIRAR<nn>, stopping with false at
//          the first that fails; empty folder lists get their row; closes the
//          message window and hides deleted records.
// A table the program does not create (CODABENS, STATUS, TABPAIS) that is
// missing gives "Arquivo ... não localizado!", leaves its area empty and
// counts as opened.
bool ABERTURA(Context& ctx, int number, bool exclusive = false);

// Opens the table `name` (folder and base name; ".dbf" is added unless the
// base name holds a dot) into `area`, closing what was open there. key1 names
// the first index file's key (file: the base name + ".cdx"); without key1 the
// table opens without orders. name2 without a value and a non-empty key2
// give the base name + "B"; key3 needs name3. With MOS_MENS on, each step
// shows in the message window. A missing table is created with CRIA from the
// layout of `area`; when there is none the area stays empty and the answer is
// true.
bool ABREARQ(Context& ctx, int area, bool exclusive, std::string_view name, std::string_view key1 = {},
             std::string_view key2 = {}, std::optional<std::string_view> name2 = std::nullopt,
             std::string_view key3 = {}, std::string_view name3 = {});

// Creates the table file `file` (folder, base name and ".dbf") with the
// layout of table `number` (1..6, 9 and those plus 10, 22, 23, 26, 36, 41, 42,
// 43, 56, 57), announcing it in the message window first. DEFINE (43) is then
// opened in the current work area and gets its row, and stays open. A number
// without a layout shows "Arquivo " file " não localizado!", beeps and waits
// for a key. Closes the message window. True when the file was created.
bool CRIA(Context& ctx, int number, std::string_view file);

// The structure check of the working folder's assets table at start-up:
// opens ZEP309 exclusively; when it lacks the numeric field I8_4 (an older
// layout), CORRIGE converts it. Does nothing when ZEP309 cannot be opened.
// Progress messages are off while it runs.
void CORRECAO(Context& ctx);
// Converts ZEP309 of the working folder to the current layout, keeping every
// record that is not deleted (I8_4 starts at 0), and rebuilds ZEP309.cdx to
// match. The old file is replaced in one step only when the copy is complete;
// on any failure it is left as it was and a dialog says why. True when done.
bool CORRIGE(Context& ctx);

// The named tables: ABERTURA(ctx, Table::kConfig) is ABERTURA(ctx, 42).
bool ABERTURA(Context& ctx, Table table, bool exclusive = false);

// Opens this one table shared in its own work area and nothing else, telling
// the user when it fails; for the look-ups and lists that need a table while
// a declaration's scratch tables are open (ABERTURA of a code table opens the
// whole auxiliary set, which first closes every table).
bool open_alone(Context& ctx, Table table);

// The waits of shared use on this program's status line (the texts and
// steps of runtime/table/net.h), on the current work area.
// NETUSE: opens `file` (code page 860 path) in the current area under
// APELIDO when it is set; false at once when another workstation holds it.
bool NETUSE(Context& ctx, const std::string& file, bool exclusive, double seconds);
// REC_LOCK: locks the current record, waiting up to `seconds`.
bool REC_LOCK(Context& ctx, double seconds = 2);
// FIL_LOCK: locks the current table; 0 waits for ever; nullopt waits 2 s.
bool FIL_LOCK(Context& ctx, std::optional<double> seconds = std::nullopt);
// ADD_REC: appends a blank record, left current and locked; 0 waits for ever.
bool ADD_REC(Context& ctx, double seconds);

// Closes every work area; a table whose last changes could not be written
// is named to the user.
void close_all_tables(Context& ctx);

// Closes work areas 11 to 18, where the scratch tables are open.
void FECHA_PROV(Context& ctx);

// Deletes every file of the working folder (LOCARQ; the current folder when
// that is empty) whose name ends in ".cdx", in any case, and that holds 0
// bytes: an index file left empty by an interrupted build, so that the next
// opening builds it again.
void NTX(Context& ctx);

// The file at `path` (code page 860): the path itself when it exists, else
// the file of its folder whose name equals the last part without regard to
// case; nullopt when there is none.
std::optional<std::string> existing_file(std::string_view path);

}  // namespace zep
