// Start-up and the main menu end to end: a Context over the headless
// back-end and a fixed clock, the real table engine on a temporary
// definitions folder, the environment and the system hooks set per test.
#include "shell/application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "common/utilities.h"
#include "runtime/table/table.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::table::Engine;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::WorkArea;
using test_support::Key;
using test_support::KeyCode;

constexpr int kProbe = 200;  // the work area the tests read files in
const runtime::table::OpenOptions kExclusive{.exclusive = true, .read_only = false, .alias = {}};

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}


class Shell : public ::testing::Test {
 protected:
  Shell() {
    env["DIR2009"] = dir;
    ctx().system.environment = [this](std::string_view name) {
      auto it = env.find(std::string(name));
      return it == env.end() ? std::string() : it->second;
    };
    ctx().system.network_test = [this](const std::string&) { return on_network; };
    ctx().system.default_printer = [] { return std::string("HP_LaserJet_P1005"); };
    install_look_up_tables();
  }
  Context& ctx() { return t.ctx; }

  // The installation's look-up tables, empty, so that start-up meets no
  // "não localizado" message.
  void install_look_up_tables() {
    for (int n : {21, 22, 44, 60}) make_table(n, {});
  }

  // Creates table `number` of the definitions folder with these rows
  // (field -> value), plus its first index file when it has one.
  void make_table(int number, const std::vector<std::map<std::string, Value>>& rows, std::string base = {}) {
    const TableLayout* layout = find_layout(number);
    ASSERT_NE(layout, nullptr);
    if (base.empty()) base = *table_file_base(*layout, "00");
    const std::string file = dir + "/" + base + ".dbf";
    ASSERT_TRUE(engine.create_table(file, field_list(*layout)).is_ok());
    WorkArea& a = engine.area(kProbe);
    ASSERT_TRUE(a.use(file, kExclusive).is_ok());
    for (const auto& row : rows) {
      ASSERT_TRUE(a.append_blank().is_ok());
      for (const auto& [name, value] : row) ASSERT_TRUE(a.put(name, value).is_ok()) << name;
    }
    if (!layout->indexes.empty() && !layout->per_terminal) {
      ASSERT_TRUE(a.index_on(layout->indexes[0].key, dir + "/" + layout->indexes[0].file + ".cdx").is_ok());
    }
    ASSERT_TRUE(a.close().is_ok());
  }

  // Every row of a table file as field -> trimmed text (numbers as %g).
  std::vector<std::map<std::string, std::string>> rows_of(const std::string& base) {
    std::vector<std::map<std::string, std::string>> out;
    WorkArea& a = engine.area(kProbe);
    EXPECT_TRUE(a.use(dir + "/" + base + ".dbf", {}).is_ok()) << base;
    if (!a.used()) return out;
    for ((void)a.go_top(); !a.eof(); (void)a.skip(1)) {
      std::map<std::string, std::string> row;
      for (const auto& f : a.fields()) {
        auto v = a.get(f.name);
        if (!v) continue;
        if (auto* s = std::get_if<std::string>(&*v))
          row[f.name] = trim(*s);
        else if (auto* d = std::get_if<double>(&*v)) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%g", *d);
          row[f.name] = buf;
        }
      }
      out.push_back(row);
    }
    EXPECT_TRUE(a.close().is_ok());
    return out;
  }

  // Runs the program with these keys and checks; true when it ended
  // through an exit command.
  int run(const std::string& argument = {}) { return run_application(ctx(), argument); }

  test_support::FolderContext t{"zep_shell"};
  Engine& engine = t.engine;
  std::string dir = t.folder.path();
  std::map<std::string, std::string> env;
  bool on_network = false;
};

Key alt(char c) { return Key::alt(c); }
Key key(KeyCode c) { return Key::plain(c); }
Key letter(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// --- Start-up ------------------------------------------------------------------

TEST_F(Shell, FirstStartOfATerminalCreatesItsRowsAndListsWithTheDefaults) {
  ASSERT_TRUE(start_up(ctx(), "5"));
  EXPECT_EQ(ctx().folders.NUSU, "05");
  EXPECT_EQ(ctx().folders.ROTADEF, dir);
  EXPECT_EQ(ctx().folders.ARQDEF, dir + "/");
  EXPECT_EQ(ctx().folders.LOCARQ, dir + "/");
  EXPECT_EQ(ctx().folders.LOCTRAB, dir + "/");
  EXPECT_EQ(ctx().folders.DIRORIG, dir + "/");
  EXPECT_EQ(ctx().installation.CVALDOLAR, "2.3362");
  EXPECT_EQ(ctx().installation.COMO_SAL, 2);
  EXPECT_EQ(ctx().installation.TEMP_SAL, 15);
  EXPECT_EQ(ctx().declaration.CPF, std::string(11, ' '));
  EXPECT_EQ(ctx().printing.NOMEIMP, "Impressora padr");  // C 15 holds "Impressora padrao" cut
  EXPECT_EQ(ctx().printing.NOMEREDE, "HP_LaserJet_P1005");
  EXPECT_EQ(ctx().printing.STRING0, "\x12");
  EXPECT_EQ(ctx().printing.STRING3, "\x0e");
  EXPECT_EQ(ctx().printing.STRING4, "\x14");
  EXPECT_EQ(ctx().colours.CORMENU, "GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B");
  ASSERT_TRUE(engine.close_all().is_ok());

  auto config = rows_of("CONFIG");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0]["NRO_TERM"], "05");
  EXPECT_EQ(config[0]["ROTATIVID"], dir);
  EXPECT_EQ(config[0]["DIRTRAB"], dir);
  EXPECT_EQ(config[0]["DIRPROV"], dir);
  EXPECT_EQ(config[0]["AQUEIMP"], "1");
  EXPECT_EQ(config[0]["MOSIMP"], "S");
  EXPECT_EQ(config[0]["XDRIVE"], "A");
  auto cores = rows_of("CORES");
  ASSERT_EQ(cores.size(), 1u);
  EXPECT_EQ(cores[0]["NRO_TERM"], "05");
  EXPECT_EQ(cores[0]["COR_TEL3"], "63");
  EXPECT_EQ(cores[0]["COR_ESC_CL"], "W/R+");
  auto confimp = rows_of("CONFIMP");
  ASSERT_EQ(confimp.size(), 1u);
  EXPECT_EQ(confimp[0]["NOMEREDE"], "HP_LaserJet_P1005");
  EXPECT_EQ(confimp[0]["SEQ3"], "<014>//<020>");
  auto dirar = rows_of("DIRAR05");
  ASSERT_EQ(dirar.size(), 1u);
  EXPECT_EQ(dirar[0]["DIRETOR"], dir);
  EXPECT_EQ(dirar[0]["SELEC"], "S");
  auto diret = rows_of("DIRET05");
  ASSERT_EQ(diret.size(), 1u);
  EXPECT_EQ(diret[0]["DIRETOR"], dir);
  // The working folder's register is open.
  EXPECT_TRUE(fs::exists(dir + "/ZEP909.dbf"));
}

// A definitions folder longer than the CONFIG and folder-list fields: what
// could not be done is said in Portuguese with the table and the field, the
// engine's English stays out of the dialogs, and the working folder is the
// definitions folder, named, not an empty name.
TEST_F(Shell, ALongDefinitionsFolderIsToldInPortugueseAndNamed) {
  const std::string sub = std::string(45, 'd');
  const std::string folder = dir + "/" + sub;
  fs::create_directories(folder);
  for (int n : {21, 22, 44, 60}) make_table(n, {}, sub + "/" + *table_file_base(*find_layout(n), "00"));
  env["DIR2009"] = folder;
  std::vector<std::string> shown;
  for (int i = 0; i < 6; ++i) t.then([&] { shown.push_back(t.screen().snapshot()); }).then(key(KeyCode::kEnter));
  ASSERT_TRUE(start_up(ctx(), "1"));
  std::string all;
  for (const auto& s : shown) all += s;
  EXPECT_NE(all.find("Não foi possível criar a configuração do terminal"), std::string::npos) << all;
  EXPECT_NE(all.find("01 em CONFIG."), std::string::npos) << all;
  EXPECT_NE(all.find("ROTADOANO não cabe em CONFIG (C 40)"), std::string::npos) << all;
  EXPECT_NE(all.find("tem mais de 40 caracteres"), std::string::npos) << all;
  EXPECT_EQ(all.find("does not fit"), std::string::npos) << all;
  EXPECT_EQ(all.find("O diretório  não"), std::string::npos) << all;
  EXPECT_EQ(ctx().folders.LOCARQ, folder + "/");
}

// DIR2009 naming a missing folder: the status-line note of step 5 would be
// painted over by the start-up screen, so it is shown again, in a dialog.
TEST_F(Shell, AMissingDefinitionsFolderIsShownOnceTheStartUpScreenIsUp) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);  // the folder taken instead
  env["DIR2009"] = dir + "/nao_existe";
  std::string dialog;
  t.then([&] { dialog = t.screen().snapshot(); }).then(key(KeyCode::kEnter));
  const bool started = start_up(ctx(), "1");
  fs::current_path(here);
  ASSERT_TRUE(started);
  EXPECT_NE(dialog.find("<Dir> " + dir + "/nao_existe não"), std::string::npos) << dialog;
  EXPECT_NE(dialog.find("Assumiremos o default: " + dir), std::string::npos) << dialog;
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Shell, ASecondStartReadsTheTerminalsRowsAndAddsNone) {
  ASSERT_TRUE(start_up(ctx(), "5"));
  ASSERT_TRUE(engine.close_all().is_ok());
  test_support::TestContext again;
  Context& c2 = again.ctx;
  c2.system = ctx().system;
  ASSERT_TRUE(start_up(c2, "5"));
  ASSERT_TRUE(again.engine.close_all().is_ok());
  EXPECT_EQ(rows_of("CONFIG").size(), 1u);
  EXPECT_EQ(rows_of("CORES").size(), 1u);
  EXPECT_EQ(rows_of("CONFIMP").size(), 1u);
  EXPECT_EQ(rows_of("DIRAR05").size(), 1u);
}

struct TerminalCase {
  const char* terminal_env;
  const char* argument;
  const char* expected;
};

TEST_F(Shell, TheTerminalVariableAndTheArgumentDecideTheTerminalNumber) {
  const TerminalCase cases[] = {
      {"12", "3", "12"}, {"abc", "", "00"}, {"", "7", "07"},  {"", "", "00"},
      {"", "123", "00"}, {"", " 4", "04"},  {"", "9x", "09"},
  };
  for (const auto& c : cases) {
    env["TERMINAL"] = c.terminal_env;
    EXPECT_EQ(INICIOSIS(ctx(), c.argument), c.expected) << c.terminal_env << " / " << c.argument;
    EXPECT_EQ(ctx().folders.NUSU, c.expected);
  }
}

TEST_F(Shell, OnANetworkDriveTheTerminalNumberIsAsked) {
  on_network = true;
  env["USUAR"] = "ANA";
  env["EQUIP"] = "4";
  t.then([&] {
     EXPECT_NE(t.find("ANA Confirme o número do terminal.").first, -1) << t.screen().snapshot();
   }).then(key(KeyCode::kEnter));
  EXPECT_EQ(INICIOSIS(ctx(), ""), "04");
  t.then(key(KeyCode::kEsc));
  EXPECT_EQ(INICIOSIS(ctx(), ""), "00");
  env.erase("EQUIP");
  t.then([&] { EXPECT_NE(t.find("ANA Forneça o número do terminal.").first, -1) << t.screen().snapshot(); })
      .type("31")
      .then(key(KeyCode::kEnter));
  EXPECT_EQ(INICIOSIS(ctx(), ""), "31");
  // The argument spares the question.
  EXPECT_EQ(INICIOSIS(ctx(), "2"), "02");
}

TEST_F(Shell, AMissingDefinitionsFolderIsReportedAndTheCurrentFolderTaken) {
  env["DIR2009"] = dir + "/nao_existe";
  INICIOSIS(ctx(), "1");
  EXPECT_EQ(ctx().folders.ROTADEF, GETDIR());
  EXPECT_NE(t.row(24).find(dir + "/nao_existe"), std::string::npos) << t.row(24);
  EXPECT_NE(t.row(24).find("não encontrado. Assumiremos o default"), std::string::npos) << t.row(24);
}

TEST_F(Shell, ADefinitionsFolderWithATrailingSlashGetsNoSecondOne) {
  env["DIR2009"] = dir + "/";
  INICIOSIS(ctx(), "1");
  EXPECT_EQ(ctx().folders.ARQDEF, dir + "/");
}

TEST_F(Shell, AReadOnlyDefinitionsFolderIsReportedAndNothingStarts) {
  // A folder this process cannot write: its own without write permission,
  // or, for root, a folder of a read-only file system.
  std::string folder = dir + "/somente_leitura";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(folder.c_str(), W_OK) == 0) folder = "/proc/sys";
  if (::access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "no folder here refuses writing";
  env["DIR2009"] = folder;
  t.then([&] {
     EXPECT_NE(t.find("não pode ser").first, -1) << t.screen().snapshot();
     EXPECT_NE(t.find("DIR2009").first, -1);
   }).then(key(KeyCode::kEnter));
  EXPECT_FALSE(start_up(ctx(), "1"));
  EXPECT_EQ(t.steps_left(), 0u);
  fs::permissions(dir + "/somente_leitura", fs::perms::owner_all);
}

TEST_F(Shell, AFolderListedButNotMarkedBecomesTheMarkedOne) {
  make_table(26,
             {{{"SELEC", Value{std::string("S")}}, {"DIRETOR", Value{std::string("/outra/pasta")}}},
              {{"SELEC", Value{std::string("N")}}, {"DIRETOR", Value{dir}}}},
             "DIRAR01");
  ASSERT_TRUE(start_up(ctx(), "1"));
  ASSERT_TRUE(engine.close_all().is_ok());
  auto dirar = rows_of("DIRAR01");
  ASSERT_EQ(dirar.size(), 2u);
  EXPECT_EQ(dirar[0]["SELEC"], "N");
  EXPECT_EQ(dirar[1]["SELEC"], "S");
  EXPECT_EQ(dirar[1]["DIRETOR"], dir);
}

TEST_F(Shell, AFolderAlreadyMarkedIsLeftAsItIs) {
  make_table(26,
             {{{"SELEC", Value{std::string("N")}}, {"DIRETOR", Value{std::string("/outra/pasta")}}},
              {{"SELEC", Value{std::string("S")}}, {"DIRETOR", Value{dir}}}},
             "DIRAR01");
  ASSERT_TRUE(start_up(ctx(), "1"));
  ASSERT_TRUE(engine.close_all().is_ok());
  auto dirar = rows_of("DIRAR01");
  ASSERT_EQ(dirar.size(), 2u);
  EXPECT_EQ(dirar[0]["SELEC"], "N");
  EXPECT_EQ(dirar[1]["SELEC"], "S");
}

TEST_F(Shell, AFolderNotInTheListIsAddedAsTheMarkedOne) {
  make_table(26, {{{"SELEC", Value{std::string("S")}}, {"DIRETOR", Value{std::string("/outra/pasta")}}}}, "DIRAR01");
  ASSERT_TRUE(start_up(ctx(), "1"));
  ASSERT_TRUE(engine.close_all().is_ok());
  auto dirar = rows_of("DIRAR01");
  ASSERT_EQ(dirar.size(), 2u);
  EXPECT_EQ(dirar[0]["SELEC"], "N");
  EXPECT_EQ(dirar[1]["DIRETOR"], dir);
  EXPECT_EQ(dirar[1]["SELEC"], "S");
}

TEST_F(Shell, AStoredWorkingFolderThatIsGoneGivesWayToTheDefinitionsFolder) {
  make_table(42, {{{"NRO_TERM", Value{std::string("01")}},
                   {"ROTATIVID", Value{std::string("/nao/existe/mais")}},
                   {"DIRTRAB", Value{std::string("/tambem/nao")}}}});
  t.then([&] {
     // The dialog wraps its line at 50 characters.
     EXPECT_NE(t.find("O diretório /nao/existe/mais não").first, -1) << t.screen().snapshot();
     EXPECT_NE(t.find("encontrado.Assumido o atual.").first, -1);
   }).then(key(KeyCode::kEnter));
  ASSERT_TRUE(start_up(ctx(), "1"));
  EXPECT_EQ(ctx().folders.ROTATIVID, dir);
  EXPECT_EQ(ctx().folders.LOCTRAB, dir + "/");  // the temporary folder follows, in memory
  ASSERT_TRUE(engine.close_all().is_ok());
  auto config = rows_of("CONFIG");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0]["ROTATIVID"], dir);
  EXPECT_EQ(config[0]["DIRTRAB"], "/tambem/nao");
}

TEST_F(Shell, ADamagedConfigurationTableIsNamedAndLeftAsItIs) {
  const std::string garbage = "this is not a table at all, just some bytes";
  {
    std::FILE* f = std::fopen((dir + "/CONFIG.dbf").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(garbage.data(), 1, garbage.size(), f);
    std::fclose(f);
  }
  t.then([&] {
     EXPECT_NE(t.find("CONFIG.dbf").first, -1) << t.screen().snapshot();
     EXPECT_EQ(t.find("sendo usado").first, -1);
   }).then(key(KeyCode::kEnter));
  EXPECT_EQ(run("1"), 1);
  EXPECT_EQ(fs::file_size(dir + "/CONFIG.dbf"), garbage.size());  // nothing rebuilt or written
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Shell, AConfigurationTableHeldElsewhereEndsTheProgramWithItsMessage) {
  make_table(42, {});
  WorkArea& holder = engine.area(150);  // another workstation's exclusive use
  ASSERT_TRUE(holder.use(dir + "/CONFIG.dbf", kExclusive).is_ok());
  t.then([&] {
     EXPECT_NE(t.find("Arquivo de configuraçao sendo usado no momento").first, -1) << t.screen().snapshot();
   }).then(key(KeyCode::kEnter));
  EXPECT_EQ(run("1"), 1);
  EXPECT_EQ(t.steps_left(), 0u);
}

// A damaged settings table met at start-up is named to the user, left as it
// is, and the program goes on with what it has.
class DamagedAtStartUp : public Shell, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedAtStartUp, IsNamedAndLeftAsItIs) {
  const std::string name = std::string(GetParam()) + ".dbf";
  const std::string garbage(300, 'x');
  {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(garbage.data(), 1, garbage.size(), f);
    std::fclose(f);
  }
  bool named = false;
  for (int i = 0; i < 3; ++i) {
    t.then([&] { named = named || t.find(name).first != -1; }).then(key(KeyCode::kEnter));
  }
  EXPECT_TRUE(start_up(ctx(), "1"));
  EXPECT_TRUE(named) << name;
  EXPECT_EQ(fs::file_size(dir + "/" + name), garbage.size());
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedAtStartUp,
                         ::testing::Values("CORES", "DEFINE", "CONFIMP", "DIRAR01", "ZEP909"));

TEST_F(Shell, DefineDeletedComesBackWithItsDefaults) {
  ASSERT_TRUE(start_up(ctx(), "1"));
  ASSERT_TRUE(engine.close_all().is_ok());
  WorkArea& a = engine.area(kProbe);
  ASSERT_TRUE(a.use(dir + "/DEFINE.dbf", kExclusive).is_ok());
  ASSERT_TRUE(a.put("VAL_DOLAR", Value{3.5}).is_ok());
  ASSERT_TRUE(a.put("TEMP_SAL", Value{5.0}).is_ok());
  ASSERT_TRUE(a.close().is_ok());
  fs::remove(dir + "/DEFINE.dbf");

  test_support::TestContext again;
  again.ctx.system.environment = ctx().system.environment;
  again.ctx.system.default_printer = ctx().system.default_printer;
  again.ctx.system.network_test = ctx().system.network_test;
  ASSERT_TRUE(start_up(again.ctx, "1"));
  EXPECT_DOUBLE_EQ(again.ctx.installation.NVALDOLAR, 2.3362);
  EXPECT_EQ(again.ctx.installation.CVALDOLAR, "2.3362");
  EXPECT_EQ(again.ctx.installation.TEMP_SAL, 15);
  EXPECT_EQ(again.ctx.installation.COMO_SAL, 2);
}

// The assets table of an older version, without I8_4, is converted by the
// start-up itself, its rows kept.
TEST_F(Shell, StartUpConvertsAnOldAssetsTableKeepingItsRows) {
  std::vector<FieldDesc> old_fields = field_list(*find_layout(3));
  std::erase_if(old_fields, [](const FieldDesc& f) { return f.name == "I8_4"; });
  ASSERT_TRUE(engine.create_table(dir + "/ZEP309.dbf", old_fields).is_ok());
  WorkArea& a = engine.area(kProbe);
  ASSERT_TRUE(a.use(dir + "/ZEP309.dbf", kExclusive).is_ok());
  ASSERT_TRUE(a.append_blank().is_ok());
  ASSERT_TRUE(a.put("CPF", Value{std::string("22233344405")}).is_ok());
  ASSERT_TRUE(a.put("I8_2", Value{85000.5}).is_ok());
  ASSERT_TRUE(a.close().is_ok());

  ASSERT_TRUE(start_up(ctx(), "1"));
  ASSERT_TRUE(engine.close_all().is_ok());
  auto rows = rows_of("ZEP309");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["CPF"], "22233344405");
  EXPECT_EQ(rows[0]["I8_2"], "85000.5");
  EXPECT_EQ(rows[0]["I8_4"], "0");
  EXPECT_FALSE(fs::exists(dir + "/ACERTO.dbf"));
}

TEST_F(Shell, TheStartUpScreenShowsTheTitleAndTheTerminal) {
  t.then([&] {
     EXPECT_NE(t.find("Terminal 03   ZEP Versão Lib.V").first, -1) << t.screen().snapshot();
     EXPECT_NE(t.find("╔═════╗   ╔═════╗").first, -1);
     EXPECT_NE(t.row(0).find("Declaracao"), std::string::npos);
   }).then(alt('T'));
  EXPECT_EQ(run("3"), 0);
}

// --- The menu -------------------------------------------------------------------

TEST_F(Shell, EscOnTheBareBarShowsTheMenuAgain) {
  t.then(key(KeyCode::kEsc))
      .then(key(KeyCode::kEsc))
      .then([&] { EXPECT_NE(t.row(0).find("Sair"), std::string::npos); })
      .then(alt('L'))
      .then([&] {
        EXPECT_NE(t.find("Atividade no Brasil").first, -1);
        EXPECT_NE(t.row(24).find("Contribuinte com atividade no Brasil"), std::string::npos) << t.row(24);
      })
      .then(key(KeyCode::kEsc))
      .then(key(KeyCode::kEsc))
      .then(alt('R'))
      .then(letter('S'));
  EXPECT_EQ(run("1"), 0);
  EXPECT_TRUE(ctx().menu.ending);
}

TEST_F(Shell, AltTEndsAfterTheReorganisationWithoutAQuestion) {
  make_table(1, {{{"CPF", Value{std::string("11111111111")}}}, {{"CPF", Value{std::string("22222222222")}}}}, "ZEP109");
  WorkArea& a = engine.area(kProbe);
  ASSERT_TRUE(a.use(dir + "/ZEP109.dbf", kExclusive).is_ok());
  ASSERT_TRUE(a.go_to(1).is_ok());
  ASSERT_TRUE(a.delete_record().is_ok());
  ASSERT_TRUE(a.close().is_ok());
  t.then(alt('B')).then(key(KeyCode::kEsc)).then(alt('T'));  // the CPF prompt left with Esc, then the menu
  EXPECT_EQ(run("1"), 0);
  auto rows = rows_of("ZEP109");
  ASSERT_EQ(rows.size(), 1u);  // packed
  EXPECT_EQ(rows[0]["CPF"], "22222222222");
  for (const char* f : {"ZEP109.cdx", "ZEP509.cdx", "ZEP909.cdx", "ZEP909B.cdx", "ZEP909C.cdx"})
    EXPECT_TRUE(fs::exists(dir + "/" + f)) << f;
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Shell, AltRAsksFirstAndNaoKeepsTheMenu) {
  make_table(1, {{{"CPF", Value{std::string("11111111111")}}}, {{"CPF", Value{std::string("22222222222")}}}}, "ZEP109");
  WorkArea& a = engine.area(kProbe);
  ASSERT_TRUE(a.use(dir + "/ZEP109.dbf", kExclusive).is_ok());
  ASSERT_TRUE(a.go_to(1).is_ok());
  ASSERT_TRUE(a.delete_record().is_ok());
  ASSERT_TRUE(a.close().is_ok());
  t.then(alt('R'))
      .then([&] { EXPECT_NE(t.find("Confirma saída do sistema").first, -1) << t.screen().snapshot(); })
      .then(letter('N'))
      .then([&] {
        EXPECT_FALSE(ctx().menu.ending);
        EXPECT_NE(t.row(0).find("Declaracao"), std::string::npos);
      })
      .then(alt('R'))
      .then(letter('S'));
  EXPECT_EQ(run("1"), 0);
  ASSERT_TRUE(a.use(dir + "/ZEP109.dbf", {}).is_ok());
  EXPECT_EQ(*a.reccount(), 2u);  // no reorganisation on this exit
  ASSERT_TRUE(a.close().is_ok());
}

TEST_F(Shell, TheExitWritesTheTerminalsSettingsBack) {
  t.then([&] {
     ctx().declaration.ULT_CPF = "12345678909";
     ctx().printing.AQUECON = 3;
     ctx().printing.ATVQUAL = 2;
   })
      .then(alt('R'))
      .then(letter('S'));
  EXPECT_EQ(run("1"), 0);
  auto config = rows_of("CONFIG");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0]["ULT_CPF"], "12345678909");
  EXPECT_EQ(config[0]["AQUECON"], "3");
  EXPECT_EQ(config[0]["ATVQUAL"], "2");
  EXPECT_EQ(config[0]["ROTATIVID"], dir);
}

TEST_F(Shell, TheDollarRateIsStoredAndShownWithFourDecimals) {
  auto open_rate = [&] { t.then(alt('P')).then(key(KeyCode::kUp)).then(key(KeyCode::kEnter)); };
  open_rate();
  t.then([&] {
     EXPECT_NE(t.find("Informe o valor para a conversao do dolar: 2.3362").first, -1) << t.screen().snapshot();
   }).type("3.1234");  // filling the field ends the entry
  t.then([&] {
    EXPECT_EQ(ctx().installation.CVALDOLAR, "3.1234");
    EXPECT_DOUBLE_EQ(ctx().installation.NVALDOLAR, 3.1234);
    EXPECT_EQ(ctx().menu.NPOSMENU, 2);
  });
  open_rate();
  t.then(key(KeyCode::kEsc)).then([&] { EXPECT_EQ(ctx().installation.CVALDOLAR, "3.1234"); });
  open_rate();
  t.type("0").then(key(KeyCode::kEnter)).then([&] {
    EXPECT_EQ(ctx().installation.CVALDOLAR, "3.1234");
    EXPECT_DOUBLE_EQ(ctx().installation.NVALDOLAR, 3.1234);
  });
  t.then(key(KeyCode::kEsc)).then(alt('R')).then(letter('S'));
  EXPECT_EQ(run("1"), 0);
  auto define = rows_of("DEFINE");
  ASSERT_EQ(define.size(), 1u);
  EXPECT_EQ(define[0]["VAL_DOLAR"], "3.1234");
}

TEST_F(Shell, ThePrintRunAndTheTextPrinterComeBackOnTheirPullDown) {
  t.then(alt('I'))
      .then(key(KeyCode::kEnter))  // "&Impressao" (51): one taxpayer, by CPF
      .then([&] { EXPECT_NE(t.find("CPF em branco permite digitar o nome").first, -1) << t.screen().snapshot(); })
      .then(key(KeyCode::kEsc))
      .then([&] { EXPECT_EQ(ctx().menu.NPOSMENU, 4); })
      .then(key(KeyCode::kDown))
      .then([&] { EXPECT_NE(t.find("imp Nao Dos").first, -1) << t.screen().snapshot(); })
      .then(key(KeyCode::kDown))
      .then(key(KeyCode::kEnter))  // "imp &Nao Dos" (52) without its file
      .then([&] { EXPECT_NE(t.find("Selecione a impressora Nao DOS antes").first, -1) << t.screen().snapshot(); })
      .then(key(KeyCode::kEnter))
      .then(alt('R'))
      .then(letter('S'));
  EXPECT_EQ(run("1"), 0);
}

TEST_F(Shell, TheSelectionCaptionsShowThePrintChoices) {
  test_support::TestContext s;
  set_print_lists(s.ctx);
  s.ctx.printing.AQUEIMP = 2;
  s.ctx.printing.AQUEMOD = 1;
  s.ctx.printing.AQUEPAG = 3;
  s.ctx.printing.AQUECON = 3;
  s.ctx.printing.ATVQUAL = 2;
  s.ctx.printing.NRO_VIAS = 2;
  auto menu = CREATEMAINMENU(s.ctx, s.ctx.colours.CORMENU);
  EXPECT_EQ(s.ctx.printing.AQUEPAG, 1);  // brought within what the cash book allows
  const std::vector<std::string> expected = {
      "&1-Livro caixa     ",   "&2-Form. Branco  ",     "&3-Folha única",       "&4-Todos       ",
      "&5-Ativi. no Exterior", "&6-Seleção Impressora", "&7-Configura NAO DOS", "&8-Vias 2"};
  ASSERT_EQ(menu.items(2).size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(menu.items(2)[i].caption, test_support::cp(expected[i])) << i;
  s.ctx.printing.AQUEIMP = 1;
  s.ctx.printing.AQUEPAG = 7;  // a damaged row
  (void)CREATEMAINMENU(s.ctx, s.ctx.colours.CORMENU);
  EXPECT_EQ(s.ctx.printing.AQUEPAG, 3);
}

TEST(MouseStep, AKeyReadInTheWaitIsKeptAndAClickBlanksItsRow) {
  test_support::TestContext t;
  t.ctx.colours.colour_set = "GR+/B";
  t.backend.add(Key::alt('L'));
  OMOUSE(t.ctx);
  EXPECT_EQ(t.console.read_key(), Key::alt('L'));  // nothing typed is lost
  t.paint_background();
  t.backend.add(Key::mouse(5, 70));
  OMOUSE(t.ctx);
  EXPECT_EQ(t.text(5, 70, 10), std::string(10, ' '));
  EXPECT_EQ(t.attr(5, 75), 30);
  EXPECT_NE(t.text(5, 60, 10), std::string(10, ' '));
  EXPECT_EQ(t.screen().cursor_row(), 5);
  EXPECT_EQ(t.screen().cursor_col(), 70);
  OMOUSE(t.ctx);  // nothing waiting: the tenth of a second passes
}

}  // namespace
}  // namespace zep
