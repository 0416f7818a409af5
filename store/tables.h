#pragma once
// The layouts of every table the program keeps, as data: the declaration
// tables of a working folder (ZEP109 ... ZEP609, ZEP909), the configuration
// and look-up tables of the definitions folder (CODABENS ... TABPAIS, the
// terminal's folder lists DIRAR<nn> and DIRET<nn>), and each terminal's
// scratch copies PRA_1<nn> ... PRA_6<nn> in its temporary folder.
//
// A layout gives the table number (also its work area), the file's base
// name, the folder it lives in, the fields in file order, the index files
// with their key expressions, and the row written when the table or a
// terminal's row is created. CRIA builds tables from these layouts; ABERTURA
// and ABREARQ take names and keys from them.
//
// Table numbers. Declaration table n (1 to 6, 9) also has a second copy,
// number 10 + n, opened beside the first (the destination register of a
// transfer is 19). Numbers 11 to 16 are at the same time the work areas of
// the scratch tables PRA_1<nn> ... PRA_6<nn>; those have the fields of
// ZEP<n>09, so a second copy and a scratch table built for the same number
// get the same structure. find_layout(11) answers the scratch table.
//
// Field names are upper case, as the table files hold them; key expressions
// keep their own spelling ("cpf", "cod") and name fields without regard to
// case, as the engine does.
//
// Value texts of default rows (DefaultSource::kText), in the form the field
// stores them:
//   C  the text itself, ASCII, not padded ("" is a blank field)
//   N  decimal text with at most the field's decimals ("2.3362", "30")
//   D  eight digits yyyymmdd ("20090430")
//   L  "T" or "F"
// A value can also come from the running program (DefaultSource); the
// caller supplies those in a RowContext and resolve_default_row joins both.
// The settings a new terminal or installation starts with are the start
// values of the context's members bound to those fields
// (DefaultSource::kStartValue; common/context/*.h hold them, store/settings.h
// binds them): one place for each default, in memory and on file.
//
// Field widths fixed by files other programs share. Two default texts are
// longer than their fields and are stored cut, as every earlier workstation
// has stored them: CONFIMP's NOMEIMP (C 15) holds "Impressora padr" of
// "Impressora padrao", CONFIG's ROTAREANT (C 60) holds the first 60 of its
// 63-character path; neither is read back by any operation.
// A value from the running program that does not fit (a folder path longer
// than 40) is refused by resolve_default_row rather than cut, since a cut
// path names another folder.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/status.h"

namespace zep {

// Every table by name; the value is its table number, which is also the work
// area it is opened in. These names are the only place the numbers are
// written; everything else about a table comes from its layout.
enum class Table : int {
  kZep109 = 1,  // main record of a declaration
  kZep209 = 2,  // properties
  kZep309 = 3,  // assets
  kZep409 = 4,  // debts
  kZep509 = 5,  // cash book
  kZep609 = 6,  // notes
  kZep909 = 9,  // taxpayer register, one row per CPF
  kPra1 = 11,   // scratch copies of ZEP109 ... ZEP609 in the temporary folder
  kPra2 = 12,
  kPra3 = 13,
  kPra4 = 14,
  kPra5 = 15,
  kPra6 = 16,
  kCodabens = 21,  // asset codes (installation)
  kAuxabens = 22,  // asset descriptions typed before
  kAuxcaixa = 23,  // cash-book descriptions typed before
  kDirar = 26,     // the terminal's list of working folders
  kDiret = 36,     // the terminal's list of income-tax program folders
  kPrints = 41,    // printer models
  kConfig = 42,    // one row of settings per terminal
  kDefine = 43,    // the installation's single row: save mode, dollar rate
  kStatus = 44,    // declaration statuses (installation)
  kHelpatxt = 45,  // help texts with their memo file (installation)
  kCores = 56,     // one row of colours per terminal
  kConfimp = 57,   // one printer row per terminal
  kTabpais = 60,   // countries (installation)
};

// The table number of a named table.
constexpr int number(Table table) { return static_cast<int>(table); }

enum class TableFolder {
  kWorking,      // the working folder (LOCARQ): declaration tables
  kDefinitions,  // the definitions folder (ARQDEF): settings and look-ups
  kTemporary,    // the terminal's temporary folder (LOCTRAB): scratch tables
};

struct FieldSpec {
  const char* name;  // upper case, at most 10 characters
  char type;         // 'C', 'N', 'D', 'L' or 'M'
  int length;        // bytes in the record: D 8, L 1, M 10; C may exceed 255
  int decimals;      // N only, 0 otherwise
};

struct IndexSpec {
  // Base name of the index file, without folder or extension (".cdx").
  // For a per-terminal table the terminal number follows it, as it follows
  // the table's own base name.
  const char* file;
  const char* key;  // key expression, evaluated per record
};

// Where a default value comes from.
enum class DefaultSource {
  kText,               // DefaultValue::text, as given
  kTerminal,           // the terminal number, two digits (NUSU)
  kDefinitionsFolder,  // the definitions folder, no trailing separator
  kDir2009,            // the value of the environment variable DIR2009, "" when unset
  kToday,              // today's date
  kDefaultPrinter,     // the system's default printer name, "" when there is none
  kStartValue,         // the start value of the program's member bound to the field
};

struct DefaultValue {
  const char* field;
  DefaultSource source;
  const char* text;  // the value for kText; "" for the other sources
};

// When the default row is written.
enum class RowOccasion {
  kNone,         // the table has no default row
  kAtCreation,   // by CRIA, right after creating the file (DEFINE)
  kNewTerminal,  // appended when the terminal has no row (CONFIG, CORES, CONFIMP)
  kWhenEmpty,    // when the table is opened and holds no rows (DIRAR, DIRET)
};

struct DefaultRow {
  RowOccasion occasion = RowOccasion::kNone;
  std::span<const DefaultValue> values;  // fields not named stay blank
};

struct TableLayout {
  int number;         // table number and work area
  int second_number;  // number of the second copy; 0 when there is none
  const char* base;   // file base name, upper case; per-terminal: before the terminal number
  bool per_terminal;  // the file name ends with the two-digit terminal number
  TableFolder folder;
  // True when the program creates a missing file from this layout (CRIA has
  // it); false for the tables that come with the installation.
  bool created_by_program;
  // What CRIA shows in the message window before creating the file; UTF-8
  // as written here (show it through cp860()), "" when nothing is shown.
  const char* creation_message;
  std::span<const FieldSpec> fields;    // in file order
  std::span<const IndexSpec> indexes;   // orders 1, 2, 3 in this sequence
  DefaultRow default_row;
};

// Every layout, declaration tables first.
std::span<const TableLayout> all_table_layouts();

// The layout of a named table (every name has one).
const TableLayout& layout_of(Table table);

// The declaration tables of a working folder, ZEP109 ... ZEP609 then the
// register ZEP909, in the order the reorganisation takes them.
std::vector<const TableLayout*> declaration_layouts();

// The base names of the definitions folder's tables the full reorganisation
// packs, in its order. Some came with earlier versions and have no layout
// here (CODDIVI, BANCOS, DESPESA, PROF); the list stops at the first table a
// folder does not hold.
std::vector<std::string> reorganised_definition_tables();

// The layout opened under `number`: the table whose own number it is, or
// else the table of which it is the second copy (19: ZEP909). nullptr when
// no table has that number.
const TableLayout* find_layout(int number);

// The layout CRIA builds for `number`: as find_layout, but nullptr for the
// tables the program never creates (CODABENS, STATUS, HELPATXT, TABPAIS).
const TableLayout* creatable_layout(int number);

// The layout of a file base name, without regard to case: the base name
// itself, or, for per-terminal tables, the base followed by two digits
// ("DIRAR07", "pra_307"). No folder or extension. nullptr when unknown.
const TableLayout* find_layout(std::string_view file_base);

// The field of a layout by name, without regard to case; nullptr when absent.
const FieldSpec* find_field(const TableLayout& layout, std::string_view name);

// Bytes of one record: the deletion mark plus every field's length.
int record_length(const TableLayout& layout);

// The file base name for this terminal ("DIRAR" + "07"). `terminal` must be
// two digits for a per-terminal table and is ignored otherwise.
runtime::Result<std::string> table_file_base(const TableLayout& layout,
                                             std::string_view terminal);
// The base name of index file `index` (0-based) for this terminal.
runtime::Result<std::string> index_file_base(const TableLayout& layout, std::size_t index,
                                             std::string_view terminal);

// Whether `text`, in the form described at the top, is a value the field
// can store without losing anything.
bool value_fits(const FieldSpec& field, std::string_view text);

// The values of the running program a default row may need.
struct RowContext {
  std::string terminal;            // two digits
  std::string definitions_folder;  // without a trailing separator (but "/" stays "/")
  std::string dir2009;             // "" when unset
  std::string today;               // yyyymmdd
  std::string default_printer;     // "" when there is none
  // Field name -> the start value of the member bound to it, as a value
  // text (store/settings.h: add_start_values).
  std::map<std::string, std::string> start_values{};
};

// (field, value text) pairs of the layout's default row, in the row's
// order, with the context's values put in. Fails with kInvalid, naming the
// table, the field and its width, when a value does not fit its field.
runtime::Result<std::vector<std::pair<std::string, std::string>>> resolve_default_row(
    const TableLayout& layout, const RowContext& context);

// The first field of the layout's default row whose value does not fit it
// with these values ("ROTADOANO" for a long definitions folder); "" when all
// fit.
std::string default_row_misfit(const TableLayout& layout, const RowContext& context);

}  // namespace zep
