/*
 * Holds the fixed layouts of the program's tables in kLayouts: field specs, index specs, folder,
 * creation message and, for some, a default row. Lookups go by table number, the main number first
 * and then second_number, or by file base name, ignoring case. For per-terminal tables a name may
 * carry a two-digit terminal suffix. A default row is declared as a list of sources (literal text,
 * terminal, folders, today, default printer, start values). resolve_default_row turns them into
 * field texts, checking each with value_fits so no value is written that its field could not
 * store.
 */
#include "store/tables.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace zep {
namespace {

using runtime::Result;
using runtime::Status;

// --- Declaration tables (working folder) and their scratch copies.

constexpr FieldSpec kZep109Fields[] = {
    {"CPF", 'C', 11, 0},      {"ATV_EXTER", 'C', 1, 0},
    // Receipts (OR) and expenses (OD), month by month.
    {"I3_01OR", 'N', 12, 2},  {"I3_01OD", 'N', 12, 2},
    {"I3_02OR", 'N', 12, 2},  {"I3_02OD", 'N', 12, 2},
    {"I3_03OR", 'N', 12, 2},  {"I3_03OD", 'N', 12, 2},
    {"I3_04OR", 'N', 12, 2},  {"I3_04OD", 'N', 12, 2},
    {"I3_05OR", 'N', 12, 2},  {"I3_05OD", 'N', 12, 2},
    {"I3_06OR", 'N', 12, 2},  {"I3_06OD", 'N', 12, 2},
    {"I3_07OR", 'N', 12, 2},  {"I3_07OD", 'N', 12, 2},
    {"I3_08OR", 'N', 12, 2},  {"I3_08OD", 'N', 12, 2},
    {"I3_09OR", 'N', 12, 2},  {"I3_09OD", 'N', 12, 2},
    {"I3_10OR", 'N', 12, 2},  {"I3_10OD", 'N', 12, 2},
    {"I3_11OR", 'N', 12, 2},  {"I3_11OD", 'N', 12, 2},
    {"I3_12OR", 'N', 12, 2},  {"I3_12OD", 'N', 12, 2},
    {"I4_01", 'N', 12, 2},    {"I4_02", 'N', 12, 2},    {"I4_03", 'N', 12, 2},
    {"I4_04", 'N', 12, 2},    {"I4_05", 'N', 12, 2},    {"I4_06", 'N', 12, 2},
    {"I4_07", 'N', 12, 2},
    {"I5_08", 'N', 12, 2},    {"I5_09", 'N', 12, 2},    {"I5_10", 'N', 12, 2},
    {"I6_10", 'N', 12, 2},
    // Herd head counts, column by column (1 stock, 2 purchases, 3 births,
    // 4 consumption and losses, 5 sales), species A, B, C, S, V1, V2.
    {"I7_1A", 'N', 6, 0},     {"I7_1B", 'N', 6, 0},     {"I7_1C", 'N', 6, 0},
    {"I7_1S", 'N', 6, 0},     {"I7_1V1", 'N', 6, 0},    {"I7_1V2", 'N', 6, 0},
    {"I7_2A", 'N', 6, 0},     {"I7_2B", 'N', 6, 0},     {"I7_2C", 'N', 6, 0},
    {"I7_2S", 'N', 6, 0},     {"I7_2V1", 'N', 6, 0},    {"I7_2V2", 'N', 6, 0},
    {"I7_3A", 'N', 6, 0},     {"I7_3B", 'N', 6, 0},     {"I7_3C", 'N', 6, 0},
    {"I7_3S", 'N', 6, 0},     {"I7_3V1", 'N', 6, 0},    {"I7_3V2", 'N', 6, 0},
    {"I7_4A", 'N', 6, 0},     {"I7_4B", 'N', 6, 0},     {"I7_4C", 'N', 6, 0},
    {"I7_4S", 'N', 6, 0},     {"I7_4V1", 'N', 6, 0},    {"I7_4V2", 'N', 6, 0},
    {"I7_5A", 'N', 6, 0},     {"I7_5B", 'N', 6, 0},     {"I7_5C", 'N', 6, 0},
    {"I7_5S", 'N', 6, 0},     {"I7_5V1", 'N', 6, 0},    {"I7_5V2", 'N', 6, 0},
    {"I7_V1", 'C', 22, 0},    {"I7_V2", 'C', 22, 0},
    {"TEM_USO", 'N', 6, 0},   {"TAM_USO", 'N', 6, 0},
    {"OPTA", 'C', 1, 0},      {"OPTA_ANT", 'C', 1, 0},
    {"SO_TOTAL", 'L', 1, 0},
};

// Like every declaration table here, it begins with CPF and ATV_EXTER, the pair its index
// expression uses.
constexpr FieldSpec kZep209Fields[] = {
    {"CPF", 'C', 11, 0},     {"ATV_EXTER", 'C', 1, 0}, {"I2_01", 'C', 60, 0},
    {"I2_02", 'N', 9, 2},    {"I2_03", 'C', 8, 0},     {"I2_04", 'N', 6, 2},
    {"I2_05", 'N', 1, 0},    {"I2_06", 'C', 55, 0},    {"I2_07", 'N', 2, 0},
    {"CODPAIS", 'C', 3, 0},  {"RECEXT", 'N', 12, 2},   {"DESEXT", 'N', 12, 2},
    {"VALUSE", 'N', 7, 2},   {"RESUS", 'N', 12, 2},    {"OPC20US", 'N', 12, 2},
    {"OPC20RS", 'N', 12, 2},
};

// I8_1 holds 512 characters, the same width as AUXABENS's DESCRICAO.
constexpr FieldSpec kZep309Fields[] = {
    {"CPF", 'C', 11, 0}, {"ATV_EXTER", 'C', 1, 0}, {"ITEM", 'N', 3, 0},
    {"CODIGO", 'N', 3, 0}, {"I8_0", 'N', 4, 0},     {"I8_1", 'C', 512, 0},
    {"I8_2", 'N', 12, 2},  {"I8_3", 'C', 3, 0},     {"I8_4", 'N', 1, 0},
};

constexpr FieldSpec kZep409Fields[] = {
    {"CPF", 'C', 11, 0},  {"ATV_EXTER", 'C', 1, 0}, {"I9_0", 'N', 4, 0},
    {"ITEM", 'N', 3, 0},  {"I9_1", 'C', 250, 0},    {"I9_2", 'N', 12, 2},
    {"I9_3", 'N', 12, 2}, {"I9_4", 'N', 12, 2},     {"I9_5", 'N', 12, 2},
};

// DT_LC is the only date among the declaration tables; its index sorts it through DTOS.
constexpr FieldSpec kZep509Fields[] = {
    {"CPF", 'C', 11, 0},   {"ATV_EXTER", 'C', 1, 0}, {"DT_LC", 'D', 8, 0},
    {"DESCR", 'C', 41, 0}, {"VALOR", 'N', 14, 2},    {"NROIMO", 'N', 2, 0},
    {"TIPOCR", 'C', 1, 0},
};

constexpr FieldSpec kZep609Fields[] = {
    {"CPF", 'C', 11, 0}, {"ATV_EXTER", 'C', 1, 0}, {"OBSERV", 'C', 60, 0},
};

constexpr FieldSpec kZep909Fields[] = {
    {"CPF", 'C', 11, 0},       {"ATV_EXTER", 'C', 1, 0},  {"NOMECONTR", 'C', 47, 0},
    {"IMPRE", 'C', 1, 0},      {"ESTATUS", 'N', 2, 0},    {"I5_09", 'N', 12, 2},
    {"I6_10", 'N', 12, 2},     {"DIRDOIR", 'C', 40, 0},   {"SO_TOTAL", 'L', 1, 0},
    {"TRIB_EX", 'N', 12, 2},   {"NTRIB_EX", 'N', 12, 2},  {"PREJU_EX", 'N', 12, 2},
    {"DIVAD_EX", 'N', 12, 2},  {"DIVPG_EX", 'N', 12, 2},
    {"TRIB_BR", 'N', 12, 2},   {"NTRIB_BR", 'N', 12, 2},  {"PREJU_BR", 'N', 12, 2},
    {"DIVAD_BR", 'N', 12, 2},  {"DIVPG_BR", 'N', 12, 2},
    {"CONV", 'N', 1, 0},
};

// Each index spec pairs a file base name with a key expression over the fields above.
constexpr IndexSpec kZep109Index[] = {{"ZEP109", "CPF+ATV_EXTER"}};
constexpr IndexSpec kZep209Index[] = {{"ZEP209", "CPF+ATV_EXTER"}};
constexpr IndexSpec kZep309Index[] = {{"ZEP309", "CPF+ATV_EXTER"}};
constexpr IndexSpec kZep409Index[] = {{"ZEP409", "CPF+ATV_EXTER"}};
// DTOS turns DT_LC into sortable text, so the cash-book entries of one CPF and activity are
// ordered by date.
constexpr IndexSpec kZep509Index[] = {{"ZEP509", "CPF+ATV_EXTER+DTOS(DT_LC)"}};
constexpr IndexSpec kZep609Index[] = {{"ZEP609", "CPF+ATV_EXTER"}};
// ZEP909 has three orders: by CPF, by upper-cased name (so case does not affect order), and by
// ESTATUS. index_file_base counts them from zero.
constexpr IndexSpec kZep909Index[] = {
    {"ZEP909", "CPF"}, {"ZEP909B", "UPPER(NOMECONTR)"}, {"ZEP909C", "ESTATUS"}};

// Scratch copies: the index keeps the scratch table's own base name and one
// order; PRA_2 and PRA_6 have none. The cash-book editor replaces PRA_5's
// order with its own while it runs.
constexpr IndexSpec kPra1Index[] = {{"PRA_1", "cpf"}};
// The scratch orders use a single field each: I8_0 for PRA_3, I9_0 for PRA_4.
constexpr IndexSpec kPra3Index[] = {{"PRA_3", "I8_0"}};
constexpr IndexSpec kPra4Index[] = {{"PRA_4", "I9_0"}};
constexpr IndexSpec kPra5Index[] = {{"PRA_5", "cpf"}};

// --- Definitions folder.

// Widths beyond what the program shows are ours to choose for the tables
// that come with the installation.
constexpr FieldSpec kCodabensFields[] = {
    {"CODBEM", 'N', 2, 0},     // shown with "@Z 99"
    {"DESCBENS", 'C', 60, 0},  // 45 shown
};
// CODIGO here is N 3, the same width as ZEP309's CODIGO.
constexpr FieldSpec kAuxabensFields[] = {
    {"DESCRICAO", 'C', 512, 0}, {"CODIGO", 'N', 3, 0},
};
constexpr FieldSpec kAuxcaixaFields[] = {
    {"DESCR", 'C', 44, 0}, {"TIPOCR", 'C', 1, 0},
};
// Shared by DIRAR and DIRET. DIRETOR's 40 characters bound the definitions folder text that
// default rows put into it.
constexpr FieldSpec kFolderListFields[] = {
    {"SELEC", 'C', 1, 0}, {"DIRETOR", 'C', 40, 0},
};
// NOMEIMP and SEQ0 to SEQ3 have the same widths as in CONFIMP.
constexpr FieldSpec kPrintsFields[] = {
    {"CONFIM", 'C', 1, 0}, {"NOMEIMP", 'C', 15, 0}, {"SEQ0", 'C', 60, 0},
    {"SEQ1", 'C', 60, 0},  {"SEQ2", 'C', 60, 0},    {"SEQ3", 'C', 60, 0},
};
// One row per terminal, found through the NRO_TERM index. NRO_TERM's two characters are why
// resolve_default_row demands a two-digit terminal.
constexpr FieldSpec kConfigFields[] = {
    {"NRO_TERM", 'C', 2, 0},   {"ROTAANTER", 'C', 40, 0}, {"ROTADOANO", 'C', 40, 0},
    {"ROTATIVID", 'C', 40, 0}, {"ROTAREANT", 'C', 60, 0}, {"ROTARECEI", 'C', 60, 0},
    {"ROTAZEP", 'C', 40, 0},   {"DIRTRAB", 'C', 40, 0},   {"DIRPROV", 'C', 40, 0},
    {"QUEIMP", 'N', 2, 0},     {"QUEMOD", 'N', 1, 0},     {"QUEPAG", 'N', 2, 0},
    {"QUECON", 'N', 1, 0},     {"AQUEIMP", 'N', 1, 0},    {"AQUEMOD", 'N', 1, 0},
    {"AQUEPAG", 'N', 1, 0},    {"AQUECON", 'N', 1, 0},    {"ATVQUAL", 'N', 1, 0},
    {"IMPBEM", 'C', 1, 0},     {"IMPBAL", 'C', 1, 0},     {"MOSIMP", 'C', 1, 0},
    {"MOSTEL", 'C', 1, 0},     {"ULT_TER", 'N', 1, 0},    {"ULT_MOD", 'N', 1, 0},
    {"ULT_CPF", 'C', 11, 0},   {"XDRIVE", 'C', 1, 0},     {"SOESTE", 'N', 2, 0},
    {"OPTTRAN", 'N', 1, 0},    {"NOVOIT", 'N', 2, 0},     {"ULTBACK", 'D', 8, 0},
    {"ROTAJAVA", 'C', 60, 0},  // wide enough for its default path (53)
    {"OPCIRPF", 'C', 1, 0},
};
// DEFINE has no index and gets its default row only when the table is created. Every declared
// field in the list that follows takes a value there.
constexpr FieldSpec kDefineFields[] = {
    {"VCTO1", 'D', 8, 0},     {"VCTO2", 'D', 8, 0},    {"VCTO3", 'D', 8, 0},
    {"VCTO4", 'D', 8, 0},     {"VCTO5", 'D', 8, 0},    {"VCTO6", 'D', 8, 0},
    {"VCTO7", 'D', 8, 0},     {"VCTO8", 'D', 8, 0},    {"VAL_SEG", 'N', 5, 2},
    {"VAL_BYTE", 'N', 5, 2},  {"VAL_MIN", 'N', 8, 2},  {"COMO_SAL", 'N', 1, 0},
    {"TEMP_SAL", 'N', 2, 0},  {"TEMP_DES", 'N', 2, 0}, {"VAL_CPMF", 'N', 8, 4},
    {"VAL_DOLAR", 'N', 8, 4},
};
constexpr FieldSpec kStatusFields[] = {
    {"COD", 'N', 2, 0},         // shown with "@z 99"
    {"DESCRICAO", 'C', 13, 0},  // every list shows 13
};
// TEXTO is a memo (type M). value_fits refuses memo fields, so no default row can name TEXTO.
constexpr FieldSpec kHelpatxtFields[] = {
    {"NOME", 'C', 10, 0}, {"TEXTO", 'M', 10, 0},
};
// Nine numeric colours of width 3 and eight text colours of width 10, matching colours_binding's
// split between plain and trimmed loads.
constexpr FieldSpec kCoresFields[] = {
    {"NRO_TERM", 'C', 2, 0},
    {"COR_TEL1", 'N', 3, 0},    {"COR_TEL2", 'N', 3, 0},    {"COR_TEL3", 'N', 3, 0},
    {"COR_MENS", 'N', 3, 0},    {"COR_PEGA", 'N', 3, 0},    {"COR_HELP", 'N', 3, 0},
    {"COR_FERID", 'N', 3, 0},   {"COR_ESCOL", 'N', 3, 0},   {"COR_ENCHE", 'N', 3, 0},
    {"COR_1_CLI", 'C', 10, 0},  {"COR_2_CLI", 'C', 10, 0},  {"COR_INI", 'C', 10, 0},
    {"COR_SAY", 'C', 10, 0},    {"COR_GET", 'C', 10, 0},    {"COR_CLI_HE", 'C', 10, 0},
    {"COR_ESC_CL", 'C', 10, 0}, {"COR_ENCH_C", 'C', 10, 0},
};
// VERMELHO is in no binding, so the default row gives it a literal value.
constexpr FieldSpec kConfimpFields[] = {
    {"NRO_TERM", 'C', 2, 0},  {"NROIMPR", 'N', 1, 0},  {"NROLPT", 'N', 1, 0},
    {"NROCOM", 'N', 1, 0},    {"LOCIMPR", 'C', 1, 0},  {"VERMELHO", 'C', 1, 0},
    {"SAIDAPR", 'C', 8, 0},   {"NOMEIMP", 'C', 15, 0}, {"NOMEREDE", 'C', 60, 0},
    {"SEQ0", 'C', 60, 0},     {"SEQ1", 'C', 60, 0},    {"SEQ2", 'C', 60, 0},
    {"SEQ3", 'C', 60, 0},
};
constexpr FieldSpec kTabpaisFields[] = {
    {"CODPAIS", 'C', 3, 0},
    {"NOMPAIS", 'C', 40, 0},
};

// Each definitions-folder index has one order named after its table. DEFINE, PRINTS and the folder
// lists have none.
constexpr IndexSpec kCodabensIndex[] = {{"CODABENS", "CODBEM"}};
constexpr IndexSpec kAuxabensIndex[] = {{"AUXABENS", "DESCRICAO"}};
constexpr IndexSpec kAuxcaixaIndex[] = {{"AUXCAIXA", "DESCR"}};
constexpr IndexSpec kConfigIndex[] = {{"CONFIG", "NRO_TERM"}};
constexpr IndexSpec kStatusIndex[] = {{"STATUS", "cod"}};
constexpr IndexSpec kHelpatxtIndex[] = {{"HELPATXT", "UPPER(NOME)"}};
constexpr IndexSpec kCoresIndex[] = {{"CORES", "NRO_TERM"}};
constexpr IndexSpec kConfimpIndex[] = {{"CONFIMP", "NRO_TERM"}};
constexpr IndexSpec kTabpaisIndex[] = {{"TABPAIS", "CODPAIS"}};

// --- Default rows.

constexpr DefaultSource kText = DefaultSource::kText;
// Takes the text that add_start_values stored under the field's name. If the key is missing,
// resolve_default_row fails rather than writing a blank.
constexpr DefaultSource kStart = DefaultSource::kStartValue;

// A new DIRAR list starts with one row: the definitions folder, marked selected with "S".
constexpr DefaultValue kDirarRow[] = {
    {"SELEC", kText, "S"},
    {"DIRETOR", DefaultSource::kDefinitionsFolder, ""},
};
// DIRET<nn> uses only DIRETOR; its SELEC stays blank.
constexpr DefaultValue kDiretRow[] = {
    {"DIRETOR", DefaultSource::kDefinitionsFolder, ""},
};

// The default CONFIG row for a new terminal. NRO_TERM comes from the terminal and must be two
// digits. Each kStart entry needs its key among the start values from config_binding.
constexpr DefaultValue kConfigRow[] = {
    {"NRO_TERM", DefaultSource::kTerminal, ""},
    {"ROTAANTER", kText, "C:\\QX2008"},
    {"ROTADOANO", DefaultSource::kDefinitionsFolder, ""},
    {"ROTATIVID", DefaultSource::kDefinitionsFolder, ""},
    // The path "...\GRAVADAS" has 63 characters; the field keeps 60.
    {"ROTAREANT", kText, "C:\\ARQUIVOS DE PROGRAMAS\\PROGRAMAS SRF\\IRPF2008WINDOWS\\GRAVA"},
    {"ROTARECEI", kText, "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2009WINDOWS\\DADOS"},
    {"ROTAZEP", kText, "C:\\QX2009"},
    {"DIRTRAB", DefaultSource::kDefinitionsFolder, ""},
    {"DIRPROV", DefaultSource::kDir2009, ""},
    {"QUEIMP", kText, "1"},
    {"QUEMOD", kText, "1"},
    {"QUEPAG", kText, "1"},
    {"QUECON", kText, "1"},
    {"AQUEIMP", kStart, ""},
    {"AQUEMOD", kStart, ""},
    {"AQUEPAG", kStart, ""},
    {"AQUECON", kStart, ""},
    {"ATVQUAL", kStart, ""},
    {"IMPBEM", kText, "1"},
    {"IMPBAL", kText, "1"},
    {"MOSIMP", kStart, ""},
    {"MOSTEL", kStart, ""},
    {"ULT_TER", kText, "0"},
    {"ULT_MOD", kText, "1"},
    {"ULT_CPF", kStart, ""},
    {"XDRIVE", kStart, ""},
    {"SOESTE", kText, "9"},
    {"OPTTRAN", kText, "3"},
    // NOVOIT is not written.
    {"ULTBACK", DefaultSource::kToday, ""},
    {"ROTAJAVA", kText, "C:\\ARQUIVOS DE PROGRAMAS RFB\\IRPF2009\\APLICACAO\\DADOS"},
    {"OPCIRPF", kText, "J"},
};

// The due dates and costs of a fresh installation; its save mode and dollar
// rate are Installation's start values (common/context/installation.h).
constexpr DefaultValue kDefineRow[] = {
    {"VCTO1", kText, "20090430"},  {"VCTO2", kText, "20090529"},
    {"VCTO3", kText, "20090630"},  {"VCTO4", kText, "20090731"},
    {"VCTO5", kText, "20090831"},  {"VCTO6", kText, "20090930"},
    {"VCTO7", kText, "20091030"},  {"VCTO8", kText, "20091130"},
    {"VAL_SEG", kText, "1.00"},    {"VAL_BYTE", kText, "2.00"},
    {"VAL_MIN", kText, "30"},      {"COMO_SAL", kStart, ""},
    {"TEMP_SAL", kStart, ""},      {"TEMP_DES", kStart, ""},
    {"VAL_CPMF", kText, "0.0038"}, {"VAL_DOLAR", kStart, ""},
};

// The colours a new terminal starts with: Colours' start values
// (common/context/colours.h).
constexpr DefaultValue kCoresRow[] = {
    {"NRO_TERM", DefaultSource::kTerminal, ""},
    {"COR_TEL1", kStart, ""},   {"COR_TEL2", kStart, ""},   {"COR_TEL3", kStart, ""},
    {"COR_MENS", kStart, ""},   {"COR_PEGA", kStart, ""},   {"COR_HELP", kStart, ""},
    {"COR_FERID", kStart, ""},  {"COR_ESCOL", kStart, ""},  {"COR_ENCHE", kStart, ""},
    {"COR_1_CLI", kStart, ""},  {"COR_2_CLI", kStart, ""},  {"COR_INI", kStart, ""},
    {"COR_SAY", kStart, ""},    {"COR_GET", kStart, ""},    {"COR_CLI_HE", kStart, ""},
    {"COR_ESC_CL", kStart, ""}, {"COR_ENCH_C", kStart, ""},
};

// The default CONFIMP row for a new terminal. The four sequences are literal texts of at most 60
// characters, and NOMEREDE is the default printer the caller fills into RowContext.
constexpr DefaultValue kConfimpRow[] = {
    {"NRO_TERM", DefaultSource::kTerminal, ""},
    {"NROIMPR", kStart, ""},
    {"NROLPT", kStart, ""},
    {"NROCOM", kStart, ""},
    {"LOCIMPR", kStart, ""},
    {"VERMELHO", kText, "N"},
    {"SAIDAPR", kStart, ""},
    {"NOMEIMP", kStart, ""},  // "Impressora padrao" cut to the field's 15 characters
    {"NOMEREDE", DefaultSource::kDefaultPrinter, ""},
    {"SEQ0", kText, "<018>"},
    {"SEQ1", kText, "<015>"},
    {"SEQ2", kText, "<027>A"},
    {"SEQ3", kText, "<014>//<020>"},
};

// --- The layouts.

constexpr TableFolder kWorking = TableFolder::kWorking;
// These select the folder a layout's files live in: the working folder for declarations, the
// definitions folder for the shipped and settings tables, and a temporary folder for the PRA_
// scratch copies.
constexpr TableFolder kDefinitions = TableFolder::kDefinitions;
constexpr TableFolder kTemporary = TableFolder::kTemporary;

// Creation messages; each scratch layout reuses the message of the declaration table it copies.
constexpr const char* kMsgZep1 = "Criando banco dos Contribuintes (ZEP109.DBF)";
constexpr const char* kMsgZep2 = "Criando banco dos Imoveis (ZEP2.DBF)";
constexpr const char* kMsgZep3 = "Criando banco dos Bens (ZEP3.DBF)";
constexpr const char* kMsgZep4 = "Criando banco das Dividas (ZEP4.DBF)";
constexpr const char* kMsgZep5 = "Criando banco do Livro Caixa (ZEP5.DBF)";
constexpr const char* kMsgZep6 = "Criando o banco de observacoes(ZEP6.DBF)";
constexpr const char* kMsgZep9 = "Criando banco dos Contribuintes (ZEP9.DBF)";
constexpr const char* kMsgFolders = "Criando o banco dos Diretórios (DIRETOR.DBF)";

// Each declaration table has a second number, its own plus 10, which find_layout also accepts.
// Each scratch PRA_ table reuses its declaration table's field list, so the two have the same
// record layout.
const TableLayout kLayouts[] = {
    {number(Table::kZep109), number(Table::kZep109) + 10, "ZEP109", false, kWorking, true, kMsgZep1, kZep109Fields, kZep109Index, {}},
    {number(Table::kZep209), number(Table::kZep209) + 10, "ZEP209", false, kWorking, true, kMsgZep2, kZep209Fields, kZep209Index, {}},
    {number(Table::kZep309), number(Table::kZep309) + 10, "ZEP309", false, kWorking, true, kMsgZep3, kZep309Fields, kZep309Index, {}},
    {number(Table::kZep409), number(Table::kZep409) + 10, "ZEP409", false, kWorking, true, kMsgZep4, kZep409Fields, kZep409Index, {}},
    {number(Table::kZep509), number(Table::kZep509) + 10, "ZEP509", false, kWorking, true, kMsgZep5, kZep509Fields, kZep509Index, {}},
    {number(Table::kZep609), number(Table::kZep609) + 10, "ZEP609", false, kWorking, true, kMsgZep6, kZep609Fields, kZep609Index, {}},
    {number(Table::kZep909), number(Table::kZep909) + 10, "ZEP909", false, kWorking, true, kMsgZep9, kZep909Fields, kZep909Index, {}},

    {number(Table::kPra1), 0, "PRA_1", true, kTemporary, true, kMsgZep1, kZep109Fields, kPra1Index, {}},
    {number(Table::kPra2), 0, "PRA_2", true, kTemporary, true, kMsgZep2, kZep209Fields, {}, {}},
    {number(Table::kPra3), 0, "PRA_3", true, kTemporary, true, kMsgZep3, kZep309Fields, kPra3Index, {}},
    {number(Table::kPra4), 0, "PRA_4", true, kTemporary, true, kMsgZep4, kZep409Fields, kPra4Index, {}},
    {number(Table::kPra5), 0, "PRA_5", true, kTemporary, true, kMsgZep5, kZep509Fields, kPra5Index, {}},
    {number(Table::kPra6), 0, "PRA_6", true, kTemporary, true, kMsgZep6, kZep609Fields, {}, {}},

    {number(Table::kCodabens), 0, "CODABENS", false, kDefinitions, false, "", kCodabensFields, kCodabensIndex, {}},
    {number(Table::kAuxabens), 0, "AUXABENS", false, kDefinitions, true, "Criando o banco auxiliar de Bens ",
     kAuxabensFields, kAuxabensIndex, {}},
    {number(Table::kAuxcaixa), 0, "AUXCAIXA", false, kDefinitions, true, "Criando o banco auxiliar do Caixa",
     kAuxcaixaFields, kAuxcaixaIndex, {}},
    {number(Table::kDirar), 0, "DIRAR", true, kDefinitions, true, kMsgFolders, kFolderListFields, {},
     {RowOccasion::kWhenEmpty, kDirarRow}},
    {number(Table::kDiret), 0, "DIRET", true, kDefinitions, true, kMsgFolders, kFolderListFields, {},
     {RowOccasion::kWhenEmpty, kDiretRow}},
    {number(Table::kPrints), 0, "PRINTS", false, kDefinitions, true, "", kPrintsFields, {}, {}},
    {number(Table::kConfig), 0, "CONFIG", false, kDefinitions, true, "", kConfigFields, kConfigIndex,
     {RowOccasion::kNewTerminal, kConfigRow}},
    {number(Table::kDefine), 0, "DEFINE", false, kDefinitions, true, "", kDefineFields, {},
     {RowOccasion::kAtCreation, kDefineRow}},
    {number(Table::kStatus), 0, "STATUS", false, kDefinitions, false, "", kStatusFields, kStatusIndex, {}},
    {number(Table::kHelpatxt), 0, "HELPATXT", false, kDefinitions, false, "", kHelpatxtFields, kHelpatxtIndex, {}},
    {number(Table::kCores), 0, "CORES", false, kDefinitions, true, "", kCoresFields, kCoresIndex,
     {RowOccasion::kNewTerminal, kCoresRow}},
    {number(Table::kConfimp), 0, "CONFIMP", false, kDefinitions, true, "", kConfimpFields, kConfimpIndex,
     {RowOccasion::kNewTerminal, kConfimpRow}},
    {number(Table::kTabpais), 0, "TABPAIS", false, kDefinitions, false, "", kTabpaisFields, kTabpaisIndex, {}},
};

// Case-insensitive, byte-by-byte comparison through toupper, with the lengths checked first.
// "config" equals "CONFIG", but "CONFIG01" does not.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// An empty text is not digits, so an empty terminal or suffix is refused.
bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// A table not kept per terminal gets its base unchanged and ignores the terminal. Otherwise the
// terminal is appended, so "DIRET" with "07" gives "DIRET07", while "7" or "A1" is refused.
Result<std::string> with_terminal(const TableLayout& layout, const char* base,
                                  std::string_view terminal) {
  if (!layout.per_terminal) return std::string(base);
  if (terminal.size() != 2 || !is_digits(terminal)) {
    return Status::invalid(std::string(layout.base) + ": terminal number \"" +
                           std::string(terminal) + "\" is not two digits");
  }
  return std::string(base) + std::string(terminal);
}

// Checks an optional "-", integer digits, and an optional point with fraction digits; no other
// characters are allowed. For example, "1.00" in VAL_SEG (N 5,2) has width 1+1+2=4, which is at
// most 5, so it fits. "-123.4" needs 1+3+1+2=7 and is refused.
bool number_fits(const FieldSpec& field, std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const std::size_t int_start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  const std::size_t int_digits = i - int_start;
  std::size_t frac_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t frac_start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    frac_digits = i - frac_start;
  }
  // The whole text must be consumed and hold at least one digit. "" and "." are refused, "5." and
  // ".5" are accepted, and "+5" is refused.
  if (i != text.size() || int_digits + frac_digits == 0) return false;
  // A text with more decimals than the field keeps is refused, not rounded, so "0.00381" does not
  // fit VAL_CPMF (N 8,4).
  if (static_cast<int>(frac_digits) > field.decimals) return false;
  // Width as the field stores it: sign, integer digits (at least one),
  // and the point with all the field's decimals.
  const int width = (negative ? 1 : 0) + static_cast<int>(std::max<std::size_t>(int_digits, 1)) +
                    (field.decimals > 0 ? 1 + field.decimals : 0);
  return width <= field.length;
}

// Expects YYYYMMDD. "20090430" fits. "20090229" is refused because 2009 is not a leap year and
// February then has 28 days.
bool date_fits(std::string_view text) {
  if (text.empty()) return true;  // a blank date
  if (text.size() != 8 || !is_digits(text)) return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(4, 2)));
  const int day = std::stoi(std::string(text.substr(6, 2)));
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = (month == 2 && !leap) ? 28 : kDays[month - 1];
  return day <= days;
}

}  // namespace

// A span over the static array, valid for the whole run and in kLayouts order.
std::span<const TableLayout> all_table_layouts() { return kLayouts; }

// Because find_layout tries main numbers first, a table's own number yields its layout. The assert
// checks the match was not made through second_number.
const TableLayout& layout_of(Table table) {
  const TableLayout* layout = find_layout(number(table));
  assert(layout != nullptr && layout->number == number(table));
  return *layout;
}

// Only layouts in the working folder, the seven ZEP tables, in kLayouts order.
std::vector<const TableLayout*> declaration_layouts() {
  std::vector<const TableLayout*> out;
  for (const TableLayout& t : kLayouts)
    if (t.folder == TableFolder::kWorking) out.push_back(&t);
  return out;
}

// Bases that have a layout are read from it. The others are returned as plain names, with no
// layout behind them.
std::vector<std::string> reorganised_definition_tables() {
  auto base = [](Table t) { return std::string(layout_of(t).base); };
  // CODDIVI, BANCOS, DESPESA and PROF are tables of earlier versions.
  return {base(Table::kAuxabens), base(Table::kAuxcaixa), base(Table::kCodabens), "CODDIVI",
          "BANCOS",               base(Table::kCores),    "DESPESA",              "PROF",
          base(Table::kConfimp),  base(Table::kConfig),   base(Table::kHelpatxt)};
}

// Main numbers are searched over the whole array before any second number, so a main match always
// wins. A second_number of 0 is skipped, so 0 never finds a layout through it.
const TableLayout* find_layout(int number) {
  for (const TableLayout& t : kLayouts) {
    if (t.number == number) return &t;
  }
  for (const TableLayout& t : kLayouts) {
    if (t.second_number != 0 && t.second_number == number) return &t;
  }
  return nullptr;
}

// Returns null both for an unknown number and for a known table the program does not create.
const TableLayout* creatable_layout(int number) {
  const TableLayout* t = find_layout(number);
  return t != nullptr && t->created_by_program ? t : nullptr;
}

// A name matches a layout's base exactly, or, for a per-terminal table, the base plus two digits:
// "diret07" finds DIRET, but "DIRET7" does not. The first match in kLayouts order is returned.
const TableLayout* find_layout(std::string_view file_base) {
  for (const TableLayout& t : kLayouts) {
    const std::string_view base = t.base;
    if (same_name(file_base, base)) return &t;
    if (t.per_terminal && file_base.size() == base.size() + 2 &&
        same_name(file_base.substr(0, base.size()), base) &&
        is_digits(file_base.substr(base.size()))) {
      return &t;
    }
  }
  return nullptr;
}

// Case-insensitive. Returns the layout's spec, whose name keeps the layout's spelling.
const FieldSpec* find_field(const TableLayout& layout, std::string_view name) {
  for (const FieldSpec& f : layout.fields) {
    if (same_name(f.name, name)) return &f;
  }
  return nullptr;
}

// One byte for the deletion mark plus each field's length, including a memo's 10. For example,
// STATUS is 1+2+13 = 16.
int record_length(const TableLayout& layout) {
  int length = 1;  // deletion mark
  for (const FieldSpec& f : layout.fields) length += f.length;
  return length;
}

Result<std::string> table_file_base(const TableLayout& layout, std::string_view terminal) {
  return with_terminal(layout, layout.base, terminal);
}

// index counts from zero, while the message counts from one. For example, ZEP909 with index 2
// gives "ZEP909C", and index 3 is refused as "no index file 4".
Result<std::string> index_file_base(const TableLayout& layout, std::size_t index,
                                    std::string_view terminal) {
  if (index >= layout.indexes.size()) {
    return Status::invalid(std::string(layout.base) + ": no index file " +
                           std::to_string(index + 1));
  }
  return with_terminal(layout, layout.indexes[index].file, terminal);
}

// C fields compare byte length with field.length, so a 60-byte text fits a C 60 field. Any type
// other than C, N, D or L is refused.
bool value_fits(const FieldSpec& field, std::string_view text) {
  switch (field.type) {
    case 'C':
      return static_cast<int>(text.size()) <= field.length;
    case 'N':
      return number_fits(field, text);
    case 'D':
      return date_fits(text);
    case 'L':
      return text == "T" || text == "F";
    default:
      return false;  // memo: no default values
  }
}

namespace {

// Maps each source to its text from the context. A missing start value yields "", but both callers
// check supplied first.
std::string default_text(const DefaultValue& v, const RowContext& context) {
  switch (v.source) {
    case DefaultSource::kText: return v.text;
    case DefaultSource::kTerminal: return context.terminal;
    case DefaultSource::kDefinitionsFolder: return context.definitions_folder;
    case DefaultSource::kDir2009: return context.dir2009;
    case DefaultSource::kToday: return context.today;
    case DefaultSource::kDefaultPrinter: return context.default_printer;
    case DefaultSource::kStartValue: {
      const auto it = context.start_values.find(v.field);
      return it == context.start_values.end() ? std::string() : it->second;
    }
  }
  // Reached only for a source value outside the enumerators.
  return {};
}

// Only a kStartValue source can be unsupplied; every other source always has some text, even an
// empty one.
bool supplied(const DefaultValue& v, const RowContext& context) {
  return v.source != DefaultSource::kStartValue || context.start_values.contains(v.field);
}

}  // namespace

// Returns the first default field that is unknown, lacks a start value, or does not fit, and ""
// when all pass. Unlike resolve_default_row, it does not check the terminal's digits.
std::string default_row_misfit(const TableLayout& layout, const RowContext& context) {
  for (const DefaultValue& v : layout.default_row.values) {
    const FieldSpec* field = find_field(layout, v.field);
    if (field == nullptr || !supplied(v, context) || !value_fits(*field, default_text(v, context))) return v.field;
  }
  return {};
}

// Stops at the first failure, with a status naming the table. On success the pairs follow the
// default row's order.
Result<std::vector<std::pair<std::string, std::string>>> resolve_default_row(
    const TableLayout& layout, const RowContext& context) {
  std::vector<std::pair<std::string, std::string>> row;
  for (const DefaultValue& v : layout.default_row.values) {
    if (!supplied(v, context))
      return Status::invalid(std::string(layout.base) + ": no start value for " + v.field);
    std::string text = default_text(v, context);
    const FieldSpec* field = find_field(layout, v.field);
    if (field == nullptr) {
      return Status::invalid(std::string(layout.base) + ": no field " + v.field);
    }
    if (!value_fits(*field, text)) {
      return Status::invalid(std::string(layout.base) + ": \"" + text + "\" does not fit " +
                             field->name + " (" + field->type + " " +
                             std::to_string(field->length) + ")");
    }
    // A C 2 field would accept "7" or "A1". This check demands exactly two digits, matching what
    // with_terminal requires for file names.
    if (v.source == DefaultSource::kTerminal &&
        (text.size() != 2 || !is_digits(text))) {
      return Status::invalid(std::string(layout.base) + ": terminal number \"" + text +
                             "\" is not two digits");
    }
    // The layout's spelling of the field name is kept, so area.put receives the same name the
    // layout declares.
    row.emplace_back(field->name, std::move(text));
  }
  return row;
}

}  // namespace zep
