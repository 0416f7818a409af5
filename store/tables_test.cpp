/*
 * Tests the table layouts of store/tables.h against their own rules and against the fields that
 * two installation scripts write. A local checker, key_fault, splits each index expression into
 * terms joined by "+". It is tried first on hand-made keys and then on every layout's indexes.
 * Other tests cover field names and types, unique numbers and names, how declaration tables relate
 * to their second copies and scratch tables, and exact field counts, record lengths and positions.
 * Table-driven cases exercise name lookup, per-terminal file names, value_fits and
 * resolve_default_row with a fixed RowContext.
 */
#include "store/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "common/test_context.h"
#include "store/settings.h"
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace zep {
namespace {

// Upper-cases a copy byte by byte; the cast to unsigned char keeps bytes above 0x7F from reaching
// std::toupper as negative values.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Letters, digits and underscore: the characters allowed both in field names and in the argument
// of a key term.
bool is_ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Checks a key expression against a layout: terms joined by "+", each a
// field name or UPPER(c), DTOS(d) or STR(n) of one field. A key of several
// terms concatenates text, so each term must give text. Returns "" when the
// key is sound, otherwise what is wrong.
std::string key_fault(const TableLayout& layout, std::string_view key) {
  // The loop runs up to i == key.size() so that the last term is pushed too: "CPF+ATV_EXTER" gives
  // "CPF" and "ATV_EXTER". An empty key, or a trailing "+", leaves an empty term, which the name
  // check below rejects.
  std::vector<std::string_view> terms;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == '+') {
      terms.push_back(key.substr(start, i - start));
      start = i + 1;
    }
  }
  for (std::string_view term : terms) {
    std::string function;
    std::string_view name = term;
    // The function is the text before the first "(" and the argument lies between it and the final
    // ")". For "DTOS(DT_LC)", open is 4 and the length is 11, so name is substr(5, 11 - 4 - 2 =
    // 5), which is "DT_LC".
    const std::size_t open = term.find('(');
    if (open != std::string_view::npos) {
      if (term.back() != ')') return "unbalanced " + std::string(term);
      function = upper(term.substr(0, open));
      name = term.substr(open + 1, term.size() - open - 2);
    }
    // Spaces, nested calls and stray parentheses all leave a character outside is_ident_char, so
    // they end up here.
    if (name.empty() || !std::all_of(name.begin(), name.end(), is_ident_char)) {
      return "not a field name: " + std::string(term);
    }
    // find_field ignores case, which is why the key "cpf" counts as sound.
    const FieldSpec* field = find_field(layout, name);
    if (field == nullptr) return "no field " + std::string(name);
    char gives = field->type;
    if (!function.empty()) {
      // Each accepted function takes one field type: UPPER a C, DTOS a D, STR an N. Any of them
      // yields text, so the term then gives 'C'.
      const char wants = function == "UPPER" ? 'C' : function == "DTOS" ? 'D'
                         : function == "STR" ? 'N' : '?';
      if (wants == '?') return "unknown function " + function;
      if (field->type != wants) return function + " of a " + field->type + " field";
      gives = 'C';
    }
    // A key of a single term may be of any type (ESTATUS alone is sound). In a joined key every
    // term must give text: "CPF+ESTATUS" is refused, while "STR(ESTATUS)+CPF" passes.
    if (terms.size() > 1 && gives != 'C') return "non-text term in " + std::string(key);
  }
  return "";
}

// The first six keys are sound. Each of the last six trips a different return of key_fault: a
// missing field, a number joined to text, a wrong type, an unknown function, a date joined to
// text, and an unbalanced parenthesis.
TEST(KeyCheck, CatchesFaultyKeys) {
  const TableLayout& reg = *find_layout(9);
  const TableLayout& cash = *find_layout(5);
  struct Case {
    const TableLayout& layout;
    const char* key;
    bool sound;
  } cases[] = {
      {reg, "CPF", true},
      {reg, "cpf", true},
      {reg, "UPPER(NOMECONTR)", true},
      {reg, "ESTATUS", true},
      {reg, "STR(ESTATUS)+CPF", true},
      {cash, "CPF+ATV_EXTER+DTOS(DT_LC)", true},
      {reg, "CPF+NOME", false},             // no such field
      {reg, "CPF+ESTATUS", false},          // number joined to text
      {reg, "DTOS(CPF)", false},            // wrong type for the function
      {reg, "LOWER(NOMECONTR)", false},     // unknown function
      {cash, "CPF+ATV_EXTER+DT_LC", false}, // date joined to text
      {reg, "UPPER(NOMECONTR", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_fault(c.layout, c.key).empty(), c.sound) << c.key;
  }
}

// Applies the checker to every index of every layout. A failure prints the table's base name and
// the index file.
TEST(Layouts, EveryIndexKeyNamesFieldsOfItsTable) {
  for (const TableLayout& t : all_table_layouts()) {
    for (const IndexSpec& ix : t.indexes) {
      EXPECT_EQ(key_fault(t, ix.key), "") << t.base << " " << ix.file;
    }
  }
}

// Enforces the DBF field rules: at most 255 fields; names of at most 10 upper-case identifier
// characters that start with a letter, each name once per table; C lengths from 1 to 65535, N from
// 1 to 20, and D 8, L 1, M 10 exactly; decimals only on N.
TEST(Layouts, FieldsAreValidDbfFields) {
  for (const TableLayout& t : all_table_layouts()) {
    ASSERT_FALSE(t.fields.empty()) << t.base;
    EXPECT_LE(t.fields.size(), 255u) << t.base;
    std::set<std::string> seen;
    for (const FieldSpec& f : t.fields) {
      const std::string name = f.name;
      SCOPED_TRACE(std::string(t.base) + "." + name);
      EXPECT_FALSE(name.empty());
      EXPECT_LE(name.size(), 10u);
      EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0])));
      EXPECT_EQ(name, upper(name));
      EXPECT_TRUE(std::all_of(name.begin(), name.end(), is_ident_char));
      EXPECT_TRUE(seen.insert(name).second) << "field named twice";
      switch (f.type) {
        case 'C': EXPECT_GE(f.length, 1); EXPECT_LE(f.length, 65535); break;
        case 'N':
          EXPECT_GE(f.length, 1);
          EXPECT_LE(f.length, 20);
          // Room for at least one integer digit and the point.
          if (f.decimals > 0) {
            // Decimals may not exceed length minus 2, leaving one integer digit and the point: N
            // 5,2 holds "99.99", and N 3,2 would be refused.
            EXPECT_LE(f.decimals, f.length - 2);
          }
          break;
        case 'D': EXPECT_EQ(f.length, 8); break;
        case 'L': EXPECT_EQ(f.length, 1); break;
        case 'M': EXPECT_EQ(f.length, 10); break;
        default: ADD_FAILURE() << "type " << f.type;
      }
      if (f.type != 'N') {
        EXPECT_EQ(f.decimals, 0);
      }
    }
  }
}

// Table numbers, base names and index file names must each be unique across all layouts, not only
// within one table.
TEST(Layouts, NumbersAndNamesAreUnique) {
  std::set<int> numbers;
  std::set<std::string> bases, index_files;
  for (const TableLayout& t : all_table_layouts()) {
    EXPECT_TRUE(numbers.insert(t.number).second) << t.number;
    EXPECT_TRUE(bases.insert(t.base).second) << t.base;
    for (const IndexSpec& ix : t.indexes) {
      EXPECT_TRUE(index_files.insert(ix.file).second) << ix.file;
    }
  }
  // A second copy's number may also be a scratch table's, as long as both
  // get the same structure from it.
  std::set<int> seconds;
  // A second copy must be numbered table + 10, and no two tables may share one. find_layout of
  // that number answers the scratch table for 11 to 16 and ZEP909 itself for 19.
  for (const TableLayout& t : all_table_layouts()) {
    if (t.second_number == 0) continue;
    EXPECT_EQ(t.second_number, t.number + 10) << t.base;
    EXPECT_TRUE(seconds.insert(t.second_number).second);
    const TableLayout* owner = find_layout(t.second_number);
    ASSERT_NE(owner, nullptr);
    // Comparing data() pointers demands the very same field array, not equal contents. A field
    // added to ZEP109 therefore reaches PRA_1 and the second copy 11 at once.
    EXPECT_EQ(owner->fields.data(), t.fields.data()) << t.base << " / " << owner->base;
  }
}

// For ZEP109 to ZEP609: CPF and ATV_EXTER lead the fields, and the single index lives in a file
// named like the table. Its key starts with those two fields; rfind(..., 0) == 0 is a starts-with
// test.
TEST(Layouts, DeclarationTablesShareTheDeclarationKey) {
  for (int n : {1, 2, 3, 4, 5, 6}) {
    const TableLayout& t = *find_layout(n);
    ASSERT_GE(t.fields.size(), 2u);
    EXPECT_STREQ(t.fields[0].name, "CPF");
    EXPECT_STREQ(t.fields[1].name, "ATV_EXTER");
    ASSERT_EQ(t.indexes.size(), 1u);
    EXPECT_EQ(std::string(t.indexes[0].key).rfind("CPF+ATV_EXTER", 0), 0u) << t.base;
    EXPECT_EQ(std::string(t.indexes[0].file), t.base);
    EXPECT_EQ(t.folder, TableFolder::kWorking);

    // The scratch copy: same fields, this terminal's temporary folder.
    const TableLayout& scratch = *find_layout(10 + n);
    // Comparing the const char* base with a std::string compares text, not pointers. The creation
    // messages are compared as text too, so two "" messages count as equal.
    EXPECT_EQ(scratch.base, "PRA_" + std::to_string(n));
    EXPECT_TRUE(scratch.per_terminal);
    EXPECT_EQ(scratch.folder, TableFolder::kTemporary);
    EXPECT_EQ(scratch.fields.data(), t.fields.data());
    EXPECT_STREQ(scratch.creation_message, t.creation_message);
  }
}

// Scans 0 to 99 so that a number wrongly given a creatable layout also shows up. 19 belongs to the
// set because it is ZEP909's second copy.
TEST(Layouts, OnlyTheCreatableNumbersHaveAStructure) {
  const std::set<int> creatable = {1,  2,  3,  4,  5,  6,  9,  11, 12, 13, 14, 15,
                                   16, 19, 22, 23, 26, 36, 41, 42, 43, 56, 57};
  for (int n = 0; n < 100; ++n) {
    EXPECT_EQ(creatable_layout(n) != nullptr, creatable.count(n) == 1) << n;
  }
  // Opened by number but never created: they come with the installation.
  for (int n : {21, 44, 45, 60}) {
    ASSERT_NE(find_layout(n), nullptr) << n;
    EXPECT_FALSE(find_layout(n)->created_by_program) << n;
  }
  // Gaps around the used numbers: 7 and 8 lie between declaration tables, 10 comes before the
  // scratch tables, and 17 and 18 come before 19.
  for (int n : {0, 7, 8, 10, 17, 18, 99}) EXPECT_EQ(find_layout(n), nullptr) << n;
  EXPECT_STREQ(find_layout(19)->base, "ZEP909");
}

// For every table, checks the field count, record length, first and last field, and index keys in
// order. The scratch tables share their declaration table's fields but have keys of their own:
// PRA_1 "cpf", PRA_3 "I8_0", and none for PRA_2.
TEST(Layouts, SpotChecks) {
  struct Case {
    const char* base;
    int number;
    TableFolder folder;
    std::size_t fields;
    int record;
    const char* first;
    const char* last;
    std::vector<std::string> keys;
  } cases[] = {
      {"ZEP109", 1, TableFolder::kWorking, 74, 672, "CPF", "SO_TOTAL", {"CPF+ATV_EXTER"}},
      {"ZEP209", 2, TableFolder::kWorking, 16, 224, "CPF", "OPC20RS", {"CPF+ATV_EXTER"}},
      {"ZEP309", 3, TableFolder::kWorking, 9, 551, "CPF", "I8_4", {"CPF+ATV_EXTER"}},
      {"ZEP409", 4, TableFolder::kWorking, 9, 318, "CPF", "I9_5", {"CPF+ATV_EXTER"}},
      {"ZEP509", 5, TableFolder::kWorking, 7, 79, "CPF", "TIPOCR",
       {"CPF+ATV_EXTER+DTOS(DT_LC)"}},
      {"ZEP609", 6, TableFolder::kWorking, 3, 73, "CPF", "OBSERV", {"CPF+ATV_EXTER"}},
      {"ZEP909", 9, TableFolder::kWorking, 20, 249, "CPF", "CONV",
       {"CPF", "UPPER(NOMECONTR)", "ESTATUS"}},
      {"PRA_1", 11, TableFolder::kTemporary, 74, 672, "CPF", "SO_TOTAL", {"cpf"}},
      {"PRA_2", 12, TableFolder::kTemporary, 16, 224, "CPF", "OPC20RS", {}},
      {"PRA_3", 13, TableFolder::kTemporary, 9, 551, "CPF", "I8_4", {"I8_0"}},
      {"PRA_4", 14, TableFolder::kTemporary, 9, 318, "CPF", "I9_5", {"I9_0"}},
      {"PRA_5", 15, TableFolder::kTemporary, 7, 79, "CPF", "TIPOCR", {"cpf"}},
      {"PRA_6", 16, TableFolder::kTemporary, 3, 73, "CPF", "OBSERV", {}},
      {"AUXABENS", 22, TableFolder::kDefinitions, 2, 516, "DESCRICAO", "CODIGO",
       {"DESCRICAO"}},
      {"AUXCAIXA", 23, TableFolder::kDefinitions, 2, 46, "DESCR", "TIPOCR", {"DESCR"}},
      {"DIRAR", 26, TableFolder::kDefinitions, 2, 42, "SELEC", "DIRETOR", {}},
      {"DIRET", 36, TableFolder::kDefinitions, 2, 42, "SELEC", "DIRETOR", {}},
      {"PRINTS", 41, TableFolder::kDefinitions, 6, 257, "CONFIM", "SEQ3", {}},
      {"CONFIG", 42, TableFolder::kDefinitions, 32, 466, "NRO_TERM", "OPCIRPF",
       {"NRO_TERM"}},
      {"DEFINE", 43, TableFolder::kDefinitions, 16, 104, "VCTO1", "VAL_DOLAR", {}},
      {"STATUS", 44, TableFolder::kDefinitions, 2, 16, "COD", "DESCRICAO", {"cod"}},
      {"HELPATXT", 45, TableFolder::kDefinitions, 2, 21, "NOME", "TEXTO", {"UPPER(NOME)"}},
      {"CORES", 56, TableFolder::kDefinitions, 18, 110, "NRO_TERM", "COR_ENCH_C",
       {"NRO_TERM"}},
      {"CONFIMP", 57, TableFolder::kDefinitions, 13, 331, "NRO_TERM", "SEQ3", {"NRO_TERM"}},
      {"CODABENS", 21, TableFolder::kDefinitions, 2, 63, "CODBEM", "DESCBENS", {"CODBEM"}},
      {"TABPAIS", 60, TableFolder::kDefinitions, 2, 44, "CODPAIS", "NOMPAIS", {"CODPAIS"}},
  };
  // Together with unique base names, covered reaching the number of all layouts means each layout
  // has exactly one case here.
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const TableLayout* t = find_layout(std::string_view(c.base));
    ASSERT_NE(t, nullptr);
    covered.insert(c.base);
    EXPECT_EQ(t, find_layout(c.number));
    EXPECT_EQ(t->folder, c.folder);
    ASSERT_EQ(t->fields.size(), c.fields);
    // The record length counts one byte for the deletion mark. For DIRAR, 42 is 1 for the mark, 40
    // for DIRETOR (the width the refusal test below names) and 1 left over for SELEC.
    EXPECT_EQ(record_length(*t), c.record);
    EXPECT_STREQ(t->fields.front().name, c.first);
    EXPECT_STREQ(t->fields.back().name, c.last);
    std::vector<std::string> keys;
    for (const IndexSpec& ix : t->indexes) keys.push_back(ix.key);
    EXPECT_EQ(keys, c.keys);
  }
  // Equal sizes hold only if no layout is left without a case.
  EXPECT_EQ(covered.size(), all_table_layouts().size());
}

// Positions the file order fixes, where a slip would shift every later field.
TEST(Layouts, FieldOrderWithinTables) {
  // Positions are 0-based indexes into the fields span. Each case pins the name, type, length and
  // decimals, so an inserted or dropped field shifts a checked position and fails.
  struct Case {
    const char* base;
    std::size_t position;
    const char* name;
    char type;
    int length;
    int decimals;
  } cases[] = {
      {"ZEP109", 2, "I3_01OR", 'N', 12, 2},  {"ZEP109", 3, "I3_01OD", 'N', 12, 2},
      {"ZEP109", 25, "I3_12OD", 'N', 12, 2}, {"ZEP109", 26, "I4_01", 'N', 12, 2},
      {"ZEP109", 33, "I5_08", 'N', 12, 2},   {"ZEP109", 36, "I6_10", 'N', 12, 2},
      {"ZEP109", 37, "I7_1A", 'N', 6, 0},    {"ZEP109", 42, "I7_1V2", 'N', 6, 0},
      {"ZEP109", 43, "I7_2A", 'N', 6, 0},    {"ZEP109", 66, "I7_5V2", 'N', 6, 0},
      {"ZEP109", 67, "I7_V1", 'C', 22, 0},   {"ZEP109", 69, "TEM_USO", 'N', 6, 0},
      {"ZEP109", 71, "OPTA", 'C', 1, 0},     {"ZEP109", 73, "SO_TOTAL", 'L', 1, 0},
      {"ZEP209", 3, "I2_02", 'N', 9, 2},     {"ZEP209", 6, "I2_05", 'N', 1, 0},
      {"ZEP209", 12, "VALUSE", 'N', 7, 2},   {"ZEP309", 5, "I8_1", 'C', 512, 0},
      {"ZEP409", 2, "I9_0", 'N', 4, 0},      {"ZEP409", 4, "I9_1", 'C', 250, 0},
      {"ZEP509", 2, "DT_LC", 'D', 8, 0},     {"ZEP509", 4, "VALOR", 'N', 14, 2},
      {"ZEP909", 2, "NOMECONTR", 'C', 47, 0}, {"ZEP909", 4, "ESTATUS", 'N', 2, 0},
      {"ZEP909", 9, "TRIB_EX", 'N', 12, 2},  {"ZEP909", 14, "TRIB_BR", 'N', 12, 2},
      {"CONFIG", 7, "DIRTRAB", 'C', 40, 0},  {"CONFIG", 9, "QUEIMP", 'N', 2, 0},
      {"CONFIG", 24, "ULT_CPF", 'C', 11, 0}, {"CONFIG", 29, "ULTBACK", 'D', 8, 0},
      {"DEFINE", 15, "VAL_DOLAR", 'N', 8, 4}, {"CORES", 10, "COR_1_CLI", 'C', 10, 0},
      {"CONFIMP", 7, "NOMEIMP", 'C', 15, 0}, {"CONFIMP", 9, "SEQ0", 'C', 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.name);
    const TableLayout& t = *find_layout(std::string_view(c.base));
    ASSERT_LT(c.position, t.fields.size());
    // ASSERT_LT above keeps this index inside the span, so a short table fails instead of reading
    // past its end.
    const FieldSpec& f = t.fields[c.position];
    EXPECT_STREQ(f.name, c.name);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.length, c.length);
    EXPECT_EQ(f.decimals, c.decimals);
  }
}

// The main record's repeated groups follow a naming rule: months 01 to 12
// with receipts before expenses, then the herd column by column with the
// species in the order A, B, C, S, V1, V2.
TEST(Layouts, MainRecordGroupsFollowTheirOrder) {
  // Positions 2 to 25 hold the 24 monthly fields, and positions 37 to 66 hold the 30 herd fields
  // (5 columns of 6 species), each N 6,0.
  const TableLayout& t = *find_layout(1);
  std::vector<std::string> expected;
  for (int month = 1; month <= 12; ++month) {
    // Pads the month to two digits: month 3 gives "03", so the pair is I3_03OR, I3_03OD.
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    expected.push_back("I3_" + mm + "OR");
    expected.push_back("I3_" + mm + "OD");
  }
  for (int i = 0; i < 24; ++i) EXPECT_STREQ(t.fields[2 + i].name, expected[i].c_str());

  expected.clear();
  // Column-major order: i = 7 gives column 2 and species "B", so position 44 must be I7_2B, right
  // after I7_2A at 43.
  for (int column = 1; column <= 5; ++column) {
    for (const char* species : {"A", "B", "C", "S", "V1", "V2"}) {
      expected.push_back("I7_" + std::to_string(column) + species);
    }
  }
  for (int i = 0; i < 30; ++i) {
    EXPECT_STREQ(t.fields[37 + i].name, expected[i].c_str());
    EXPECT_EQ(t.fields[37 + i].type, 'N');
    EXPECT_EQ(t.fields[37 + i].length, 6);
  }
}

// A per-terminal table is found under its bare base or its base followed by exactly two digits, in
// any case. A table that is not per terminal is never found with digits after its base, so
// "ZEP10907" and "CONFIG07" are unknown. "DIRAR7", "DIRAR123" and "DIRAR0a" fail the two-digit
// rule.
TEST(Names, PerTerminalFilesEndInTheTerminal) {
  struct Case {
    const char* lookup;
    const char* base;  // nullptr: unknown
  } cases[] = {
      {"DIRAR07", "DIRAR"}, {"dirar07", "DIRAR"}, {"DIRET00", "DIRET"},
      {"PRA_107", "PRA_1"}, {"pra_699", "PRA_6"}, {"DIRAR", "DIRAR"},
      {"ZEP909", "ZEP909"}, {"zep509", "ZEP509"}, {"CONFIG", "CONFIG"},
      {"DIRAR7", nullptr},  {"DIRAR0a", nullptr}, {"DIRAR123", nullptr},
      {"ZEP10907", nullptr}, {"ZEP709", nullptr}, {"CONFIG07", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const TableLayout* t = find_layout(std::string_view(c.lookup));
    if (c.base == nullptr) {
      EXPECT_EQ(t, nullptr) << c.lookup;
    } else {
      ASSERT_NE(t, nullptr) << c.lookup;
      EXPECT_STREQ(t->base, c.base) << c.lookup;
    }
  }
  // Exactly the folder lists and the scratch tables are per terminal.
  for (const TableLayout& t : all_table_layouts()) {
    const std::string base = t.base;
    const bool expected = base == "DIRAR" || base == "DIRET" || base.rfind("PRA_", 0) == 0;
    EXPECT_EQ(t.per_terminal, expected) << base;
  }
}

// A per-terminal name is the base plus the terminal, and its first index file follows the same
// rule. For ZEP909 the terminal is ignored, even "".
TEST(Names, FileAndIndexNamesForATerminal) {
  const TableLayout& dirar = *find_layout(26);
  const TableLayout& pra3 = *find_layout(13);
  const TableLayout& reg = *find_layout(9);
  EXPECT_EQ(table_file_base(dirar, "07").value(), "DIRAR07");
  EXPECT_EQ(table_file_base(pra3, "07").value(), "PRA_307");
  EXPECT_EQ(index_file_base(pra3, 0, "07").value(), "PRA_307");
  EXPECT_EQ(table_file_base(reg, "").value(), "ZEP909");
  EXPECT_EQ(index_file_base(reg, 0, "07").value(), "ZEP909");
  // The test expects later index files of ZEP909 to take the suffixes B and C. Asking for index 3,
  // or any index of DIRAR, which has none, fails.
  EXPECT_EQ(index_file_base(reg, 1, "07").value(), "ZEP909B");
  EXPECT_EQ(index_file_base(reg, 2, "07").value(), "ZEP909C");
  EXPECT_FALSE(index_file_base(reg, 3, "07").is_ok());
  EXPECT_FALSE(index_file_base(dirar, 0, "07").is_ok());  // no index
  // For a per-terminal table, anything but two digits is refused as kInvalid, including an empty
  // terminal.
  for (const char* bad : {"", "7", "007", "a7"}) {
    const auto name = table_file_base(dirar, bad);
    ASSERT_FALSE(name.is_ok()) << bad;
    EXPECT_EQ(name.status().code(), runtime::StatusCode::kInvalid);
  }
}

// Width counts the value as the field stores it, with all its decimals. In N 8,4, "999.9999" uses
// all 8 characters, while "1000.0000" needs 9. In N 5,2, "-10" needs the six characters of
// "-10.00". A blank fits C and D but not N, and a memo field takes no text value.
TEST(ValueFits, ByType) {
  const FieldSpec c2{"X", 'C', 2, 0}, n84{"X", 'N', 8, 4}, n52{"X", 'N', 5, 2},
      n20{"X", 'N', 2, 0}, d{"X", 'D', 8, 0}, l{"X", 'L', 1, 0}, m{"X", 'M', 10, 0};
  struct Case {
    const FieldSpec& field;
    const char* text;
    bool fits;
  } cases[] = {
      {c2, "07", true},        {c2, "", true},          {c2, "071", false},
      {n84, "2.3362", true},   {n84, "0.0038", true},   {n84, "2.33621", false},
      {n84, "999.9999", true}, {n84, "1000.0000", false},
      {n52, "1.00", true},     {n52, "99.99", true},    {n52, "100.00", false},
      {n52, "-9.99", true},    {n52, "-10", false},
      {n20, "99", true},       {n20, "-9", true},       {n20, "100", false},
      {n20, "1.5", false},     {n20, "", false},        {n20, "abc", false},
      {n20, ".", false},       {n20, "1e2", false},
      {d, "20090430", true},   {d, "", true},           {d, "20080229", true},
      {d, "20090229", false},  {d, "20091301", false},  {d, "2009043", false},
      {d, "30/04/2009", false},
      {l, "T", true},          {l, "F", true},          {l, "S", false},
      {m, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_fits(c.field, c.text), c.fits)
        << c.field.type << c.field.length << "," << c.field.decimals << " \"" << c.text << "\"";
  }
}

// A table has default values exactly when it has a default row occasion. Every named field must
// exist and be named once. Literal texts must fit their field and stay ASCII, and the other
// sources carry "".
TEST(DefaultRows, NameExistingFieldsAndFitThem) {
  for (const TableLayout& t : all_table_layouts()) {
    SCOPED_TRACE(t.base);
    EXPECT_EQ(t.default_row.occasion == RowOccasion::kNone, t.default_row.values.empty());
    std::set<std::string> named;
    for (const DefaultValue& v : t.default_row.values) {
      const FieldSpec* f = find_field(t, v.field);
      ASSERT_NE(f, nullptr) << v.field;
      EXPECT_TRUE(named.insert(v.field).second) << v.field << " given twice";
      if (v.source == DefaultSource::kText) {
        EXPECT_TRUE(value_fits(*f, v.text)) << v.field << " \"" << v.text << "\"";
        const std::string text = v.text;
        // ASCII, so the bytes are the same in the tables' code page.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            << v.field;
      } else {
        EXPECT_STREQ(v.text, "") << v.field;
      }
    }
    // A row kept per terminal is found by its terminal number.
    if (t.default_row.occasion == RowOccasion::kNewTerminal) {
      // A per-terminal row is found through its one index, on NRO_TERM. The row must fill that
      // field first, from the terminal number.
      ASSERT_FALSE(t.default_row.values.empty());
      EXPECT_STREQ(t.default_row.values[0].field, "NRO_TERM");
      EXPECT_EQ(t.default_row.values[0].source, DefaultSource::kTerminal);
      ASSERT_EQ(t.indexes.size(), 1u);
      EXPECT_STREQ(t.indexes[0].key, "NRO_TERM");
    }
  }
  EXPECT_EQ(find_layout(43)->default_row.occasion, RowOccasion::kAtCreation);
  EXPECT_EQ(find_layout(26)->default_row.occasion, RowOccasion::kWhenEmpty);
  EXPECT_EQ(find_layout(36)->default_row.occasion, RowOccasion::kWhenEmpty);
  for (int n : {42, 56, 57}) {
    EXPECT_EQ(find_layout(n)->default_row.occasion, RowOccasion::kNewTerminal) << n;
  }
}

// Each test gets a fresh context: terminal "07", the same path as definitions folder and DIR2009,
// today 20090315, and printer "LaserJet". The constructor adds the start values of a test program
// context's members.
class ResolvedRow : public ::testing::Test {
 protected:
  // The settings' start values come from the context's groups.
  ResolvedRow() { add_start_values(test_support::TestContext().ctx, context); }

  RowContext context{"07", "/srv/zep/defs", "/srv/zep/defs", "20090315", "LaserJet"};

  // Records a failed resolution without stopping the test and returns an empty map in that case.
  // The map drops the row's order, which the tests here do not check.
  std::map<std::string, std::string> resolve(int number) {
    auto row = resolve_default_row(*find_layout(number), context);
    EXPECT_TRUE(row.is_ok()) << row.status().message();
    std::map<std::string, std::string> out;
    if (row.is_ok()) out.insert(row->begin(), row->end());
    return out;
  }
};

// DEFINE's row gives all 16 of its fields. "2.3362" is the widest kind of value VAL_DOLAR's N 8,4
// accepts after the point.
TEST_F(ResolvedRow, DefineHoldsTheInstallationDefaults) {
  auto row = resolve(43);
  EXPECT_EQ(row["VAL_DOLAR"], "2.3362");
  EXPECT_EQ(row["COMO_SAL"], "2");
  EXPECT_EQ(row["TEMP_SAL"], "15");
  EXPECT_EQ(row["TEMP_DES"], "2");
  EXPECT_EQ(row["VCTO1"], "20090430");
  EXPECT_EQ(row["VCTO8"], "20091130");
  EXPECT_EQ(row.size(), 16u);
}

// CONFIG takes NRO_TERM, its folders and ULTBACK from the context; the rest comes from start
// values or texts. CORES must match the 18-entry map exactly, and CONFIMP names the context's
// printer in NOMEREDE.
TEST_F(ResolvedRow, ANewTerminalGetsItsConfiguration) {
  auto config = resolve(42);
  EXPECT_EQ(config["NRO_TERM"], "07");
  EXPECT_EQ(config["ROTATIVID"], "/srv/zep/defs");
  EXPECT_EQ(config["DIRTRAB"], "/srv/zep/defs");
  EXPECT_EQ(config["ROTADOANO"], "/srv/zep/defs");
  EXPECT_EQ(config["DIRPROV"], "/srv/zep/defs");
  for (const char* f : {"AQUEIMP", "AQUEMOD", "AQUEPAG", "AQUECON", "ATVQUAL"}) {
    EXPECT_EQ(config[f], "1") << f;
  }
  EXPECT_EQ(config["MOSIMP"], "S");
  EXPECT_EQ(config["MOSTEL"], "S");
  EXPECT_EQ(config["ULT_CPF"], "");
  EXPECT_EQ(config["XDRIVE"], "A");
  EXPECT_EQ(config["ULTBACK"], "20090315");
  // A field the default row does not name, such as NOVOIT, is not returned at all and stays blank
  // on file.
  EXPECT_EQ(config.count("NOVOIT"), 0u);

  auto cores = resolve(56);
  const std::map<std::string, std::string> colours = {
      {"NRO_TERM", "07"},     {"COR_TEL1", "30"},     {"COR_TEL2", "31"},
      {"COR_TEL3", "63"},     {"COR_MENS", "112"},    {"COR_PEGA", "15"},
      {"COR_HELP", "78"},     {"COR_FERID", "28"},    {"COR_ESCOL", "79"},
      {"COR_ENCHE", "31"},    {"COR_1_CLI", "GR+/B"}, {"COR_2_CLI", "W+/B"},
      {"COR_INI", "W+/B"},    {"COR_SAY", "N/W+"},    {"COR_GET", "W/N"},
      {"COR_CLI_HE", "GR+/R"}, {"COR_ESC_CL", "W/R+"}, {"COR_ENCH_C", "W+/B"},
  };
  EXPECT_EQ(cores, colours);

  auto printer = resolve(57);
  EXPECT_EQ(printer["NRO_TERM"], "07");
  EXPECT_EQ(printer["NOMEREDE"], "LaserJet");
  EXPECT_EQ(printer["LOCIMPR"], "L");
  EXPECT_EQ(printer["SEQ3"], "<014>//<020>");
  EXPECT_EQ(printer.size(), 13u);
}

// Both folder lists start with the definitions folder. Only DIRAR marks that row selected with
// "S"; DIRET's row leaves SELEC out.
TEST_F(ResolvedRow, FolderListsStartWithTheDefinitionsFolder) {
  auto dirar = resolve(26);
  EXPECT_EQ(dirar["DIRETOR"], "/srv/zep/defs");
  EXPECT_EQ(dirar["SELEC"], "S");
  auto diret = resolve(36);
  EXPECT_EQ(diret["DIRETOR"], "/srv/zep/defs");
  EXPECT_EQ(diret.count("SELEC"), 0u);
}

// ZEP909 and PRINTS have no default row and resolve to an empty list without an error.
TEST_F(ResolvedRow, TablesWithoutADefaultRowResolveToNothing) {
  EXPECT_TRUE(resolve(9).empty());
  EXPECT_TRUE(resolve(41).empty());
}

// A value from the running program that does not fit is refused, never cut:
// a cut folder would name another folder.
TEST_F(ResolvedRow, ValuesThatDoNotFitAreRefused) {
  // 40 characters exactly fill the folder fields, so resolution still succeeds for CONFIG and
  // DIRAR.
  context.definitions_folder = std::string(40, 'd');
  EXPECT_TRUE(resolve_default_row(*find_layout(42), context).is_ok());
  EXPECT_TRUE(resolve_default_row(*find_layout(26), context).is_ok());

  // One character more fails for each table that stores the definitions folder. The message names
  // the width as "C 40".
  context.definitions_folder = std::string(41, 'd');
  for (int n : {42, 26, 36}) {
    const auto row = resolve_default_row(*find_layout(n), context);
    ASSERT_FALSE(row.is_ok()) << n;
    EXPECT_EQ(row.status().code(), runtime::StatusCode::kInvalid);
    EXPECT_NE(row.status().message().find("C 40"), std::string::npos)
        << row.status().message();
  }
  // Back to a short folder, so each case below fails only because of the one member it changes.
  context.definitions_folder = "/srv";

  struct Case {
    std::string RowContext::*member;
    std::string value;
    int table;
    bool ok;
  } cases[] = {
      {&RowContext::terminal, "7", 56, false},
      {&RowContext::terminal, "ab", 57, false},
      {&RowContext::today, "20090230", 42, false},
      {&RowContext::today, "", 42, true},  // a blank date
      {&RowContext::dir2009, std::string(41, 'x'), 42, false},
      {&RowContext::default_printer, std::string(60, 'p'), 57, true},
      {&RowContext::default_printer, std::string(61, 'p'), 57, false},
  };
  // The boundary cases: a one-digit or non-digit terminal, an impossible date (a blank date is
  // allowed), a 41-character DIR2009, and a printer name of 60 characters (accepted) or 61
  // (refused).
  for (const Case& c : cases) {
    RowContext ctx = context;
    // Assigns through a pointer to data member, so one loop can vary a different RowContext member
    // in each case.
    ctx.*c.member = c.value;
    const auto row = resolve_default_row(*find_layout(c.table), ctx);
    EXPECT_EQ(row.is_ok(), c.ok) << c.table << " \"" << c.value << "\"";
  }
}

// The installation tables are made by two scripts besides the program:
// tools/prepare_data.sh (the data folder of `make run`) and
// store/install/make_install.py (their records). Both write the fields
// themselves; they must be the layouts' fields, and the script's index key
// the layout's key, or the program reads the tables wrongly.
struct ScriptField {
  // One field as a script declares it: name, type letter, length and decimals.
  std::string name;
  char type;
  int length;
  int decimals;
};

// When the file cannot be read, the failure is recorded and an empty text is returned. The scan
// then finds no tables, and the count check fails.
std::string read_source(const char* root, const std::string& relative) {
  std::ifstream in(std::string(root) + "/" + relative);
  if (!in) ADD_FAILURE() << "cannot read " << root << "/" << relative;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ASSERTs here return only from this helper. The caller goes on to its next table.
void expect_layout_fields(const std::string& table, const std::vector<ScriptField>& fields) {
  const TableLayout* layout = find_layout(table);
  ASSERT_NE(layout, nullptr) << table;
  ASSERT_EQ(fields.size(), layout->fields.size()) << table;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = layout->fields[i];
    EXPECT_EQ(fields[i].name, f.name) << table;
    EXPECT_EQ(fields[i].type, f.type) << table << "." << f.name;
    EXPECT_EQ(fields[i].length, f.length) << table << "." << f.name;
    EXPECT_EQ(fields[i].decimals, f.decimals) << table << "." << f.name;
  }
}

// ZEP_SOURCE_DIR must point at the source tree, since both scripts are read from it. The shell
// script is also checked for each table's first index key; the Python script is checked for fields
// only.
TEST(InstallationScripts, WriteTheLayoutsFieldsAndKeys) {
  const char* root = std::getenv("ZEP_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "ZEP_SOURCE_DIR (the source tree) is not set: run the test through ctest";
  // "CODABENS|CODBEM|CODBEM:N:2:0 DESCBENS:C:60"
  const std::string shell = read_source(root, "tools/prepare_data.sh");
  // Matches a quoted entry "NAME|KEY|FIELDS". Group 1 is the table, group 2 the key, and group 3
  // the space-separated field words.
  const std::regex entry("\"([A-Z]+)\\|([^|]+)\\|([^\"]+)\"");
  int tables = 0;
  for (std::sregex_iterator it(shell.begin(), shell.end(), entry), end; it != end; ++it, ++tables) {
    const std::string name = (*it)[1];
    SCOPED_TRACE("prepare_data.sh " + name);
    std::vector<ScriptField> fields;
    std::istringstream words((*it)[3].str());
    for (std::string word; words >> word;) {
      std::vector<std::string> parts;
      std::istringstream p(word);
      for (std::string part; std::getline(p, part, ':');) parts.push_back(part);
      ASSERT_GE(parts.size(), 3u) << word;
      // A word is NAME:TYPE:LENGTH with optional :DECIMALS, which defaults to 0. "DESCBENS:C:60"
      // gives C 60,0. A length that is not a number makes std::stoi throw, and the test fails.
      fields.push_back({parts[0], parts[1][0], std::stoi(parts[2]), parts.size() > 3 ? std::stoi(parts[3]) : 0});
    }
    expect_layout_fields(name, fields);
    const TableLayout* layout = find_layout(name);
    ASSERT_NE(layout, nullptr);
    ASSERT_FALSE(layout->indexes.empty());
    EXPECT_EQ((*it)[2].str(), layout->indexes[0].key);
  }
  // Each script must define exactly four tables. A table the regex failed to match lowers the
  // count instead of passing unseen.
  EXPECT_EQ(tables, 4);

  // "CODABENS": [("CODBEM", "N", 2, 0), ("DESCBENS", "C", 60, 0)],
  const std::string python = read_source(root, "store/install/make_install.py");
  // Matches a dict entry "NAME": [ ... ] holding one or more four-item tuples. The second regex
  // then picks each ("FIELD", "T", length, decimals) out of the captured list.
  const std::regex table("\"([A-Z]+)\": \\[((?:\\(\"[A-Z_0-9]+\", \"[CNDLM]\", [0-9]+, [0-9]+\\),? ?)+)\\]");
  const std::regex field("\\(\"([A-Z_0-9]+)\", \"([CNDLM])\", ([0-9]+), ([0-9]+)\\)");
  tables = 0;
  for (std::sregex_iterator it(python.begin(), python.end(), table), end; it != end; ++it, ++tables) {
    const std::string name = (*it)[1];
    SCOPED_TRACE("make_install.py " + name);
    std::vector<ScriptField> fields;
    const std::string list = (*it)[2];
    for (std::sregex_iterator f(list.begin(), list.end(), field); f != std::sregex_iterator(); ++f)
      fields.push_back({(*f)[1], (*f)[2].str()[0], std::stoi((*f)[3]), std::stoi((*f)[4])});
    expect_layout_fields(name, fields);
  }
  // As for the shell script, a count other than four means a table was missed or added.
  EXPECT_EQ(tables, 4);
}

}  // namespace
}  // namespace zep
