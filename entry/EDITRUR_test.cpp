/*
 * Tests the list editor (EDITA and EditaList) through a scripted terminal. Each test first fills
 * scratch work areas through the engine. It then queues keys and checks with t.then and t.type,
 * runs the editor, and inspects the records left behind. Lambdas queued between keys run while the
 * editor waits for input, so they see the screen mid-edit. Case tables call TearDown and SetUp
 * before each case so it starts from fresh tables and an empty script. MarkingTest adds a register
 * of three taxpayers in area 9, with indexes on CPF, name and status.
 */
#include "entry/EDITRUR.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "declaration/folder_lists.h"
#include "entry/list_test_support.h"
#include "entry/register_lists.h"

namespace zep {
namespace {

using namespace test_support;  // NOLINT: the fixture, the keys and the helpers
using runtime::Date;
using runtime::Value;
using runtime::table::WorkArea;

// The folder lists belong to the folder editors, which open them by their
// shapes; the others are looked up by their mode.
ListResult open_list(Context& ctx, int mode, ListServices& services) {
  if (mode == 14) return EDITA(ctx, working_folders_list(), services);
  if (mode == 15) return EDITA(ctx, qx_folders_list(), services);
  // Every other mode, including 13, 16, 17 and 33, is opened by its number.
  return EDITA(ctx, mode, services);
}

TEST_F(EditaTest, NotesPageKeepsLinesInOrderAndHandsBackPageExits) {
  // Area 16 is the area handed to EditaList below; selecting it first makes it the current area
  // the editor works in.
  engine.select(16);
  // Constructing the list reads no keys; each call to edit() consumes the queued script and
  // returns how the page was left.
  EditaList notes(ctx, 8, 16, services);
  // Sixty characters fill a notes line. The extra 'x' spills onto the append row, where Esc
  // abandons it, so only the sixty 'n's are stored.
  const std::string sixty(60, 'n');
  t.then([&] { EXPECT_NE(t.row(24).find("Anote as informações que julgar importante"), std::string::npos); })
      .type("primeira")
      .then(kEnter)
      .type(sixty + "x")  // the line takes 60; the 61st goes to the append row below
      .then(kEsc)          // and is given up there
      .type("terceira")
      .then(kEnter)
      .then(Key::function(3));
  // F3 is not handled inside the list: it comes back as a go-to exit carrying page 3.
  EXPECT_EQ(notes.edit(), (PageExit{PageExitKind::kGoTo, 3}));
  WorkArea& a = engine.area(16);
  std::vector<std::string> lines;
  // The walk stops when a move fails or at end of file, collecting OBSERV in the area's record
  // order.
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) lines.push_back(text(a, "OBSERV"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "primeira");
  EXPECT_EQ(lines[1], sixty);
  EXPECT_EQ(lines[2], "terceira");

  // Deleting the middle line closes the gap; Tab hands back "next page".
  t.then(kCtrlPgUp).then(kDown).then(kDel).then(kEnter).then([&] {
     // After Ctrl-PgUp to the top, Down to the second line, Del and Enter, the third line has
     // moved up into screen row 9.
     EXPECT_EQ(trim(t.text(9, 10, 60)), "terceira");
   })
      .then(kTab);
  // A second edit() on the same EditaList resumes over the same area. This time Tab ends it with a
  // plain "next page" exit.
  EXPECT_EQ(notes.edit(), PageExit{PageExitKind::kNext});
  lines.clear();
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) lines.push_back(text(a, "OBSERV"));
  EXPECT_EQ(lines, (std::vector<std::string>{"primeira", "terceira"}));
}

TEST_F(EditaTest, NotesDrawWithoutTakingTheKeyboard) {
  engine.select(16);
  WorkArea& a = engine.area(16);
  // append_blank leaves the new record locked for put; unlock releases it before the editor runs.
  ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.put("OBSERV", Value(std::string("lembrete"))));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  EditaList notes(ctx, 8, 16, services);
  // draw() must paint the frame, the title and the first line while leaving the key script
  // untouched.
  notes.draw();
  EXPECT_EQ(t.text(6, 10, 19), "Notas e observaçoes");
  EXPECT_EQ(t.text(8, 10, 8), "lembrete");
  EXPECT_EQ(t.steps_left(), 0u);
}

// Assets (mode 2): a new line gets its record number times 10, and a line
// number that would not fit I8_0 (N 4,0) is refused instead of overflowing.
TEST_F(EditaTest, LineNumberThatWouldNotFitIsRefused) {
  // Area 13 holds the assets table PRA_307 with its line numbers in I8_0.
  make(13, "PRA_307", "I8_0", true);
  services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "9999"},
                      {.heading = "Discriminação", .field = "I8_1", .picture = "@S40"}};
  WorkArea& a = engine.area(13);
  for (int i = 1; i <= 998; ++i) ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(13);
  // Down past the last record reaches the append row. Right moves to the description, and "ok"
  // plus Enter appends record 999.
  t.then(Key::plain(KeyCode::kCtrlPgDn)).then(kDown).then(kRight).type("ok").then(kEnter);  // record 999: line 9990
  t.then(kRight).type("demais").then(kEnter).then([&] {
     EXPECT_NE(t.find("O número da linha não cabe no campo").first, -1);
   })
      .then(kEnter)
      .then(kEsc);
  EDITA(ctx, 2, services);
  // Still 999 records: the refused line was never appended.
  EXPECT_EQ(*a.reccount(), 999u);
  ASSERT_TRUE(a.go_to(999));
  EXPECT_EQ(field_number(a, "I8_0"), 9990.0);
  // Lines the editor appends carry CPF 11144477735. The records the test appended stay blank
  // there, as the Alt-L test checks.
  EXPECT_EQ(field_text(a, "CPF"), "11144477735");
}

TEST_F(EditaTest, InsInsertsALineAfterTheCurrentOneAndRenumbersTheRest) {
  struct Case {
    const char* name;
    std::vector<double> lines;
    Key answer;
    std::vector<double> after;  // the line numbers in line order
    // When set, the editor must show "não cabem no campo", and the numbers must stay as they were.
    bool refused;
  } cases[] = {
      {"after line 10", {10, 20, 30}, Key::character('S'), {10, 11, 21, 31}, false},
      {"answered no", {10, 20, 30}, Key::character('N'), {10, 20, 30}, false},
      {"numbers that would not fit", {9980, 9985, 9990}, Key::character('S'), {9980, 9985, 9990}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the fixture gives each case fresh tables and an empty key script.
    TearDown();
    SetUp();
    make(13, "PRA_307", "I8_0", true);
    // The picture here is "@EZ 9999" rather than "9999".
    services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "@EZ 9999"},
                        {.heading = "Discriminação", .field = "I8_1", .picture = "@S40"}};
    WorkArea& a = engine.area(13);
    for (double n : c.lines) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("I8_0", Value(n)));
    }
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
    engine.select(13);
    t.then(Key::plain(KeyCode::kIns)).then(c.answer);
    if (c.refused) t.then([&] { EXPECT_NE(t.find("não cabem no campo").first, -1); }).then(kEnter);
    t.then(kEsc);
    EDITA(ctx, 2, services);
    std::vector<double> got;
    for (auto st = a.go_top(); st && !a.eof(); st = a.skip(1)) got.push_back(field_number(a, "I8_0"));
    EXPECT_EQ(got, c.after);
    // The inserted line is the fourth record appended, though it is listed second. The walk is
    // therefore in line-number order, not record order.
    if (!c.refused && c.after.size() > c.lines.size()) {
      ASSERT_TRUE(a.go_to(4));
      EXPECT_EQ(field_text(a, "CPF"), "11144477735");
    }
  }
}

TEST_F(EditaTest, AltLInsertsSeveralNumberedLines) {
  struct Case {
    const char* name;
    std::vector<double> lines;
    char digit;
    std::vector<double> after;
    bool refused;
  } cases[] = {
      {"three after line 20", {20, 30}, '3', {20, 21, 22, 23, 30}, false},
      {"nine fill the gap", {20, 30}, '9', {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, false},
      {"zero does nothing", {20, 30}, '0', {20, 30}, false},
      {"numbers that would not fit", {9995}, '5', {9995}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    make(13, "PRA_307", "I8_0", true);
    services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "@EZ 9999"},
                        {.heading = "Discriminação", .field = "I8_1", .picture = "@S40"}};
    WorkArea& a = engine.area(13);
    for (double n : c.lines) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("I8_0", Value(n)));
    }
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
    engine.select(13);
    t.then(Key::alt('L'))
        .then([&] { EXPECT_NE(t.find("Insere    linhas após esse Item.").first, -1); })
        .then(Key::character(static_cast<std::uint8_t>(c.digit)));
    // From 9995, five new lines would run to 10000, which does not fit four digits, so nothing is
    // inserted.
    if (c.refused) t.then([&] { EXPECT_NE(t.find("não cabem no campo").first, -1); }).then(kEnter);
    t.then(kEsc);
    EDITA(ctx, 2, services);
    std::vector<double> got;
    for (auto st = a.go_top(); st && !a.eof(); st = a.skip(1)) {
      got.push_back(field_number(a, "I8_0"));
      // A number absent from the starting list marks an inserted line. Those carry the CPF, while
      // the test's own records keep eleven blanks.
      const bool inserted = std::find(c.lines.begin(), c.lines.end(), got.back()) == c.lines.end();
      EXPECT_EQ(field_text(a, "CPF"), inserted ? "11144477735" : std::string(11, ' ')) << got.back();
    }
    EXPECT_EQ(got, c.after);
  }
}

TEST_F(EditaTest, AltRRenumbersTheItemsAfterTheCurrentLine) {
  struct Case {
    const char* name;
    std::vector<double> items;  // in line order
    int down;                   // the line the cursor is on
    std::vector<double> after;
    const char* message;
  } cases[] = {
      {"items after the current one", {1, 0, 5, 7}, 0, {1, 0, 2, 3}, nullptr},
      {"from an item 0", {1, 0, 5}, 1, {1, 0, 5}, "Só é possível reorganizar a partir"},
      {"numbers that would not fit", {998, 4, 9}, 0, {998, 4, 9}, "não cabem no campo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    make(13, "PRA_307", "I8_0", true);
    services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "@EZ 9999"},
                        {.heading = "It.", .field = "ITEM", .picture = "@Z 999"}};
    WorkArea& a = engine.area(13);
    // Line numbers 10, 20, 30, … follow the case's order, so the list shows the items in the order
    // given.
    double line = 10;
    for (double item : c.items) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("I8_0", Value(line)));
      ASSERT_TRUE(a.put("ITEM", Value(item)));
      line += 10;
    }
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
    engine.select(13);
    // Each Down moves the cursor one line, leaving it on line `down` (counted from 0).
    for (int i = 0; i < c.down; ++i) t.then(kDown);
    t.then(Key::alt('R'))
        .then([&] { EXPECT_NE(t.find("Reorganiza os nros dos Bens após esse Item.").first, -1); })
        .then(Key::character('S'));
    if (c.message) t.then([&] { EXPECT_NE(t.find(c.message).first, -1); }).then(kEnter);
    t.then(kEsc);
    EDITA(ctx, 2, services);
    std::vector<double> got;
    for (auto st = a.go_top(); st && !a.eof(); st = a.skip(1)) got.push_back(field_number(a, "ITEM"));
    EXPECT_EQ(got, c.after);
  }
}

TEST_F(EditaTest, AltJAddsTheClipboardToTheAssetDescription) {
  make(13, "PRA_307", "I8_0", true);
  services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "@EZ 9999"},
                      {.heading = "Discriminação", .field = "I8_1", .picture = "@S40"}};
  std::optional<Value> clip = Value(std::string("adquirido em 2005   "));
  // The clipboard pointer refers to a local that outlives the EDITA call below.
  services.clipboard = &clip;
  WorkArea& a = engine.area(13);
  ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.put("I8_1", Value(std::string("Trator "))));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(13);
  t.then(Key::alt('J'))  // not in the description column: nothing
      .then(kRight)
      .then(Key::alt('J'))
      .then([&] { EXPECT_NE(t.find("Essa opçao acrescenta os dado copiados com ALT M").first, -1); })
      .then(Key::character('S'))
      .then(kEsc);
  EDITA(ctx, 2, services);
  ASSERT_TRUE(a.go_top());
  // "Trator " loses its trailing blank before the clipboard text is added, giving "Tratoradquirido
  // em 2005". The clipboard's own trailing blanks vanish in the trim.
  EXPECT_EQ(trim(field_text(a, "I8_1")), "Tratoradquirido em 2005");
}

TEST_F(EditaTest, RepetitiveEntriesOfAssetsAndDebts) {
  struct Case {
    const char* name;
    int mode;
    std::vector<double> lines;  // line numbers of the list
    int down;
    // AUXABENS is walked in the order make set up on DESCRICAO, so "Galpao" comes before "Trator".
    // Debts carry no CODIGO, so they store 0.
    std::vector<std::string> stored;  // AUXABENS after Ctrl-Enter on every line
    double transferred_line;          // after Alt-F5 and Ctrl-Enter on the first entry
  } cases[] = {
      {"assets", 2, {10, 20}, 1, {"Galpao/7", "Trator/7"}, 19},
      {"an empty assets list", 2, {}, 0, {}, -1},
      {"debts", 3, {10}, 0, {"Trator/0"}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Assets (mode 2) live in area 13 and debts (mode 3) in area 14; only assets get a CODIGO
    // below.
    const int area = c.mode == 2 ? 13 : 14;
    make(area, c.mode == 2 ? "PRA_307" : "PRA_407", c.mode == 2 ? "I8_0" : "I9_0", true);
    make(22, "AUXABENS", "DESCRICAO", false);
    const char* line_field = c.mode == 2 ? "I8_0" : "I9_0";
    const char* text_field = c.mode == 2 ? "I8_1" : "I9_1";
    services.columns = {{.heading = "Linha", .field = line_field, .picture = "@EZ 9999"},
                        {.heading = "Discriminação", .field = text_field, .picture = "@S40"}};
    WorkArea& a = engine.area(area);
    const char* names[] = {"Trator", "Galpao"};
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put(line_field, Value(c.lines[i])));
      ASSERT_TRUE(a.put(text_field, Value(std::string(names[i]))));
      if (c.mode == 2) {
        ASSERT_TRUE(a.put("CODIGO", Value(7.0)));
      }
    }
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
    engine.select(area);
    // Ctrl-Enter on each line stores its description in AUXABENS, and Down then moves to the next
    // line.
    for (std::size_t i = 0; i < c.lines.size(); ++i) t.then(kCtrlEnter).then(kDown);
    t.then(kCtrlEnter);  // the same description again, or the append row: nothing
    t.then(Key::plain(KeyCode::kCtrlPgUp));
    for (int i = 0; i < c.down; ++i) t.then(kDown);
    if (c.lines.empty()) {
      // An empty table of repetitive entries gets one typed in.
      t.then(Key::alt_function(5)).type("Cerca").then(kEnter).then(kCtrlEnter).then(kEsc);
    } else {
      // Alt-F5 opens the repetitive entries at their first one. Ctrl-Enter there copies that entry
      // into the list as a new line.
      t.then(Key::alt_function(5))
          .then([&] { EXPECT_NE(t.row(24).find("Anote dados repetitivos nas declarações"), std::string::npos); })
          .then(kCtrlEnter)
          .then(kEsc);
    }
    EDITA(ctx, c.mode, services);
    WorkArea& lines = engine.area(22);
    std::vector<std::string> stored;
    for (auto s = lines.go_top(); s && !lines.eof(); s = lines.skip(1))
      stored.push_back(trim(field_text(lines, "DESCRICAO")) + "/" + std::to_string(int(field_number(lines, "CODIGO"))));
    // The empty case typed "Cerca" straight into AUXABENS, so its stored entries are not compared.
    if (!c.lines.empty()) {
      EXPECT_EQ(stored, c.stored);
    }
    bool found = false;
    for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1))
      if (field_number(a, line_field) == c.transferred_line) {
        found = true;
        EXPECT_EQ(field_text(a, "CPF"), "11144477735");
        EXPECT_EQ(field_number(a, "ITEM"), 0.0);
        // The copied line is a new line: it has the CPF, item 0 and the entry's description.
        EXPECT_FALSE(trim(field_text(a, text_field)).empty());
      }
    EXPECT_TRUE(found) << c.transferred_line;
  }
}

// Each list stands in its rectangle with its headings, in its own framed
// window while it runs (closed afterwards) or inside the page.
TEST_F(EditaTest, ListsStandWhereTheirSetUpsPutThem) {
  struct Case {
    int mode;
    int area;
    const char* base;
    int top, left;
    const char* heading;
    // The slot is the framed window the list opens while it runs; it must be closed again once
    // EDITA returns.
    int slot;  // 0: inside the page
  } cases[] = {
      {13, 44, "STATUS", 7, 56, "Cod", 3},
      {14, 26, "DIRAR07", 11, 18, "SEL.│Drive e diretório", 0},
      {15, 36, "DIRET07", 12, 18, "Drive e diretório do QX2009 ", 0},
      {16, 22, "AUXABENS", 3, 6, "Descrição", 2},
      {17, 23, "AUXCAIXA", 3, 4, "Descrição do Rendimento", 3},
      {33, 41, "PRINTS", 13, 2, "Ativa│Nome Impressora", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The cases share one fixture without a reset, so a table already opened by an earlier case is
    // reused.
    if (!engine.area(c.area).used()) make(c.area, c.base, "", false);
    engine.select(c.area);
    t.then([&] {
       // The heading is measured in code page 860 bytes, one per screen cell, because the UTF-8
       // form of "│" and the accented letters is longer.
       EXPECT_EQ(t.text(c.top + 1, c.left + 1, static_cast<int>(runtime::codepage::cp860(c.heading).size())),
                 c.heading);
       EXPECT_EQ(is_open(ctx, c.slot), c.slot != 0);
       if (c.mode == 33) {
         EXPECT_NE(t.row(24).find("Selecione a impressora com [S]"), std::string::npos);
       }
     })
        .then(kEsc);
    // Esc with no other key ends every list with the kEnd exit.
    ListResult r = open_list(ctx, c.mode, services);
    EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
    if (c.slot) {
      EXPECT_FALSE(is_open(ctx, c.slot));
    }
  }
}

TEST_F(EditaTest, FolderListChecksTheSelectionAndTheFolder) {
  make(26, "DIRAR07", "", false);
  // DIRETOR holds 40 characters: a short folder of its own.
  const std::filesystem::path home = "/tmp/zepf" + std::to_string(::getpid());
  std::filesystem::create_directories(home);
  // The destructor removes the folder even when an ASSERT returns from the test early.
  struct Gone {
    std::filesystem::path p;
    ~Gone() { std::filesystem::remove_all(p); }
  } gone{home};
  WorkArea& a = engine.area(26);
  ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.put("DIRETOR", Value(home.string())));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(26);
  std::vector<std::string> selected;
  // Each folder handed to the selection callback is recorded. Only the row marked 'S' should ever
  // be handed over.
  services.select_working_folder = [&](const std::string& f) { selected.push_back(f); };
  const std::string fresh = (home / "Novo").string();
  // 'x' is not a valid answer in the selection cell, so the yes/no message appears.
  t.type("x")
      .then([&] { EXPECT_NE(t.find("Digite (S)im ou (N)ão").first, -1); })
      .then(kEnter)  // closes the message; the cell stays open
      .then(Key::ctrl('Y'))
      .type("s")     // taken: this row's folder becomes the working folder
      .then(kRight)
      .then(kEnter)
      .then(Key::ctrl('Y'))
      .then(kEnter)  // an empty folder name is refused
      .then([&] { EXPECT_NE(t.find("E necessário preencher o nome do diretório").first, -1); })
      .then(kEnter)
      .type(fresh)
      .then(kEnter)
      .then([&] { EXPECT_NE(t.find("Diretório novo para ZEP2009? Cria-o ?").first, -1); })
      .then(kEnter)  // Sim
      .then(kEsc);
  open_list(ctx, 14, services);
  EXPECT_EQ(selected, std::vector<std::string>{home.string()});
  // Answering Sim to the question creates the new folder on disk.
  EXPECT_TRUE(std::filesystem::is_directory(fresh));
  ASSERT_TRUE(a.go_top());
  EXPECT_EQ(field_text(a, "SELEC"), "S");
  EXPECT_EQ(trim(field_text(a, "DIRETOR")), fresh);  // the case of the path is kept
}

TEST_F(EditaTest, CtrlEnterInTheAssetLinesHandsTheLineBack) {
  make(22, "AUXABENS", "DESCRICAO", false);
  WorkArea& a = engine.area(22);
  for (const char* d : {"Trator", "Galpao"}) {
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(a.put("DESCRICAO", Value(std::string(d))));
  }
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(22);
  // AUXABENS is walked on DESCRICAO, so Galpao (record 2) comes first and Down lands on Trator
  // (record 1). Ctrl-Enter hands that line back.
  t.then(kDown).then(kCtrlEnter);
  ListResult r = EDITA(ctx, 16, services);
  EXPECT_TRUE(r.transferred);
  // A transfer is not a page exit: the exit is empty, and r.line is the record number of the
  // chosen line.
  EXPECT_FALSE(r.exit);
  ASSERT_TRUE(a.go_to(r.line));
  EXPECT_EQ(text(a, "DESCRICAO"), "Trator");
  // Slot 2, the list's window, is closed once it returns.
  EXPECT_FALSE(is_open(ctx, 2));
}

// The taxpayer marking list (mode 19) over a register of three taxpayers.
class MarkingTest : public EditaTest {
 protected:
  void SetUp() override {
    EditaTest::SetUp();
    // The register file ZEP909 lives in the fixture's directory, with its indexes alongside.
    const std::string path = (dir_ / "ZEP909").string();
    ASSERT_TRUE(engine.create_table(path, field_list(*find_layout(9))));
    WorkArea& a = engine.area(9);
    ASSERT_TRUE(a.use(path, {false, false, ""}));
    const char* people[][2] = {{"22233344405", "Zeca"}, {"11144477735", "Ana"}, {"33322211109", "Maria"}};
    for (auto& p : people) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("CPF", Value(std::string(p[0]))));
      ASSERT_TRUE(a.put("NOMECONTR", Value(std::string(p[1]))));
    }
    ASSERT_TRUE(a.unlock());
    // Order 1 is CPF, order 2 the upper-cased name, order 3 the status. Order 0, used below, is
    // record-number order.
    ASSERT_TRUE(a.index_on("CPF", path + ".cdx"));
    ASSERT_TRUE(a.index_on("UPPER(NOMECONTR)", path + "B.cdx"));
    ASSERT_TRUE(a.index_on("ESTATUS", path + "C.cdx"));
    // In CPF order the rows run Ana, Zeca, Maria.
    ASSERT_TRUE(a.set_order(1));
    ASSERT_TRUE(a.go_top());
    engine.select(9);
  }
  // Reads IMPRE of every taxpayer in the current order as one string, so "  S" means only the
  // third row is marked.
  std::string marks() {
    WorkArea& a = engine.area(9);
    std::string out;
    for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) out += field_text(a, "IMPRE");
    return out;
  }
};

// Alt-+ marks every taxpayer 'S' and Alt-- blanks them all. F1 then puts the list in name order,
// with Ana on screen row 9.
TEST_F(MarkingTest, MarksAllClearsAllAndOrdersByName) {
  t.then(Key::alt('+'))
      .then([&] { EXPECT_EQ(marks(), "SSS"); })
      .then(Key::alt('-'))
      .then([&] { EXPECT_EQ(marks(), "   "); })
      .then(Key::function(1))
      .then([&] {
        auto [row, col] = t.find("Ana");
        EXPECT_EQ(row, 9);  // the first row of the list
      })
      .then(kEsc);
  ListResult r = EDITA(ctx, 19, services);
  EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
}

// F1, F2 and F3 order the taxpayer lists by name, CPF and status instead of
// changing pages.
TEST_F(MarkingTest, FunctionKeysOrderTheTaxpayerLists) {
  WorkArea& a = engine.area(9);
  // Status by record number: Zeca 3, Ana 1, Maria 2. F3's status order is therefore Ana, Maria,
  // Zeca, while F2's CPF order is Ana, Zeca, Maria.
  const double status[] = {3, 1, 2};  // Zeca, Ana, Maria
  for (std::uint32_t r = 1; r <= 3; ++r) {
    ASSERT_TRUE(a.go_to(r));
    ASSERT_TRUE(a.lock_record());
    ASSERT_TRUE(a.put("ESTATUS", Value(status[r - 1])));
    ASSERT_TRUE(a.unlock());
  }
  struct Case {
    int mode;
    Key key;
    std::vector<std::string> names;
  } cases[] = {
      {19, Key::function(1), {"Ana", "Maria", "Zeca"}}, {19, Key::function(2), {"Ana", "Zeca", "Maria"}},
      {19, Key::function(3), {"Ana", "Maria", "Zeca"}}, {21, Key::function(1), {"Ana", "Maria", "Zeca"}},
      {21, Key::function(3), {"Ana", "Maria", "Zeca"}}, {21, Key::function(2), {"Ana", "Zeca", "Maria"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(runtime::keys::key_name(c.key));
    // Each key must switch away from a different order, so the result cannot come from the order
    // already in force.
    ASSERT_TRUE(a.set_order(c.key == Key::function(1) ? 3 : 2));  // some other order first
    ASSERT_TRUE(a.go_top());
    // Mode 19 and mode 21 draw their windows at different places. Each name is read fifteen
    // columns into its row, three rows below the window's top.
    const int top = c.mode == 19 ? 6 : 12;
    const int left = c.mode == 19 ? 14 : 7;
    t.then(c.key)
        .then([&] {
          for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(trim(t.text(top + 3 + static_cast<int>(i), left + 1 + 15, 10)), c.names[i]) << i;
        })
        .then(kEsc);
    ListResult r = EDITA(ctx, c.mode, services);
    EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
  }
}

TEST_F(MarkingTest, MarkColumnTakesOnlySNOrBlankAndNoRowIsCreated) {
  std::optional<Value> clip = Value(std::string("S"));
  services.clipboard = &clip;
  // Alt-V would paste the clipboard as a new taxpayer with no CPF, so nothing happens. The third
  // Down stays on Maria because this list has no append row.
  t.then(Key::alt('V'))  // would add a taxpayer without a CPF: does nothing
      .then(kDown)
      .then(kDown)
      .then(kDown)  // no append row in this list
      .type("x")
      .then([&] { EXPECT_EQ(marks(), "   "); })  // refused: the cursor stays in the cell
      .then(Key::ctrl('Y'))
      .type("s")
      .then(kEsc);
  EDITA(ctx, 19, services);
  // Neither the paste nor the extra Down added a record.
  EXPECT_EQ(*engine.area(9).reccount(), 3u);
  EXPECT_EQ(marks(), "  S");
}

// The caller heads the mark column (print run, transfer, deletion) and reads
// the marks back from the register.
TEST_F(MarkingTest, TheCallerHeadsTheMarkColumnAndReadsTheMarksBack) {
  for (const char* heading : {"Selec", "Trans", "Elim."}) {
    SCOPED_TRACE(heading);
    // The heading passed to taxpayer_marking_list appears in screen row 7 after a "│".
    t.then([&] { EXPECT_NE(t.row(7).find(std::string("│") + heading), std::string::npos) << t.row(7) << "\n" << t.row(8); })
        .then(kDown)
        .type("s")
        .then(kEsc);
    ASSERT_TRUE(engine.area(9).go_top());
    // Down from Ana puts the mark on the second row in CPF order, Zeca.
    ListResult r = EDITA(ctx, taxpayer_marking_list(ctx, heading), services);
    EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
    EXPECT_EQ(marked_cpfs(ctx), std::vector<std::string>{"22233344405"});  // the second in CPF order
    WorkArea& a = engine.area(9);
    // Record-number order lets go_to reach each of the three records to blank its mark before the
    // next heading. Order 1 is then restored.
    ASSERT_TRUE(a.set_order(0));
    for (std::uint32_t n = 1; n <= 3; ++n) {
      ASSERT_TRUE(a.go_to(n));
      ASSERT_TRUE(a.lock_record());
      ASSERT_TRUE(a.put("IMPRE", Value(std::string(" "))));
      ASSERT_TRUE(a.unlock());
    }
    ASSERT_TRUE(a.set_order(1));
  }
}

}  // namespace
}  // namespace zep
