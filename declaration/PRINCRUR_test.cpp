#include "declaration/PRINCRUR.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_context.h"
#include "common/windows.h"
#include "declaration/GERAL.h"
#include "declaration/storage.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/rows.h"
#include "store/open_marks.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;
using test_support::TestContext;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);

// A working folder with taxpayers ANA (111.444.777-35) and BRUNO
// (529.982.247-25), both with a Brazil declaration, as terminal 00.
class Prompt : public ::testing::Test {
 protected:
  Prompt() {
    std::string templ = "/tmp/zepprompt_XXXXXX";
    folder = ::mkdtemp(templ.data());
        t.ctx.folders.LOCARQ = t.ctx.folders.ARQDEF = t.ctx.folders.LOCTRAB = folder + "/";
    t.ctx.installation.TEMP_SAL = 98;
    // The installation's status table.
    const std::string status = folder + "/STATUS.dbf";
    EXPECT_TRUE(engine.create_table(status, field_list(layout_of(Table::kStatus))).is_ok());
    WorkArea& s = engine.area(44);
    EXPECT_TRUE(s.use(status, {.exclusive = true, .read_only = false, .alias = {}}).is_ok());
    EXPECT_TRUE(s.append_blank().is_ok() && s.put("COD", Value{2.0}).is_ok() &&
                s.put("DESCRICAO", Value{std::string("EM ANDAMENTO")}).is_ok() && s.close().is_ok());
    for (auto [cpf, name] : {std::pair{"11144477735", "ANA"}, std::pair{"52998224725", "BRUNO"}}) {
      compute::Declaration d;
      d.CPF = cpf;
      EXPECT_TRUE(load_declaration(t.ctx, d, {.existing = false}).ok());
      d.reg.NOMECONTR = name;
      EXPECT_TRUE(save_declaration(t.ctx, d).ok());
    }
    FECHA_PROV(t.ctx);
    (void)engine.close_all();
    EXPECT_TRUE(ABERTURA(t.ctx, Table::kZep909));
  }
  ~Prompt() override {
    (void)engine.close_all();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // The register row of a CPF, "" when there is none.
  std::string name_of(const std::string& cpf) {
    WorkArea& reg = engine.area(9);
    (void)reg.set_order(1);
    runtime::Result<bool> found = reg.seek(Value{cpf});
    if (!found || !*found) return "";
    return std::get<std::string>(*reg.get("NOMECONTR")).substr(0, 10);
  }

  // A second working folder of the list, "Outra", holding CARLA NA OUTRA
  // (000.000.001-91); the working folder's register is open again.
  std::string other_folder() {
    const std::string other = folder + "/Outra";
    fs::create_directories(other);
    t.ctx.folders.ROTATIVID = folder;
    t.ctx.folders.LOCARQ = other + "/";
    EXPECT_TRUE(ABERTURA(t.ctx, Table::kZep909));
    engine.select(9);
    EXPECT_TRUE(ADD_REC(t.ctx, 5));
    WorkArea& reg = engine.area(9);
    EXPECT_TRUE(reg.put("CPF", Value{std::string("00000000191")}).is_ok());
    EXPECT_TRUE(reg.put("NOMECONTR", Value{std::string("CARLA NA OUTRA")}).is_ok());
    EXPECT_TRUE(reg.put("ESTATUS", Value{2.0}).is_ok());
    EXPECT_TRUE(reg.unlock().is_ok() && reg.close().is_ok());
    t.ctx.folders.LOCARQ = folder + "/";
    EXPECT_TRUE(ABERTURA(t.ctx, Table::kZep909));
    EXPECT_TRUE(open_folder_list(t.ctx, Table::kDirar, false));
    WorkArea& list = engine.area(number(Table::kDirar));
    engine.select(list.number());
    EXPECT_TRUE(ADD_REC(t.ctx, 5));
    EXPECT_TRUE(list.put("SELEC", Value{std::string("N")}).is_ok() &&
                list.put("DIRETOR", Value{other}).is_ok() && list.unlock().is_ok());
    return other;
  }

  TestContext t;
  runtime::table::Engine& engine = t.engine;
  std::string folder;
};

TEST_F(Prompt, TypedCpfIsLoadedSavedAtTheEndAndRemembered) {
  bool asked = false;
  bool not_in_qx = false;
  t.type("11144477735");  // the eleventh digit leaves the field
  t.then(kEsc).then(kEsc);  // page 1: Esc passes to the property list, whose Esc asks the end question
  t.then([&] { asked = t.find(" Termina  a  Declaração ?").first >= 0; }).then(kEnter);  // "Sim"
  t.then([&] { not_in_qx = t.find("localizado").first >= 0; }).then(kEnter);  // Ok
  t.then(kEsc);  // back at the prompt: leave
  DECLARA(t.ctx);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(not_in_qx);
  EXPECT_EQ(t.ctx.declaration.ULT_CPF, "11144477735");
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(fs::file_size(folder + "/SALVA00.jnl"), 0u);  // no save pending
}

// The progress bar in the selection window (screen row 20, from column 29).
// A load held up by another workstation and tried again shows the register's
// 8 blocks at the retry and its 44 blocks at the end; a save that finds
// everything stored as it stands still ends with its 35 blocks.
TEST_F(Prompt, ProgressBarRestartsOnARetryAndEndsFullAfterASave) {
  const auto bar = [&](std::size_t blocks) {
    std::string want;
    for (std::size_t i = 0; i < blocks; ++i) want += "░";
    return want + std::string(45 - blocks, ' ');
  };
  runtime::table::Engine holder(runtime::table::posix_files(), t.clock);
  WorkArea& held = holder.area(3);
  ASSERT_TRUE(held.use(folder + "/ZEP309.dbf", {.exclusive = true, .read_only = false, .alias = {}}));
  DEFINEJAN(t.ctx, 3, 7, 7, 7, 16, 4, 23, 75, WindowKind::kFramedEdge);
  ABREJAN(t.ctx, 3);
  Editing e;
  t.ctx.declaration.CPF = "11144477735";
  std::string at_retry;
  t.then([&] {
    at_retry = t.find("Aguardando outro Terminal carregar dados...").first >= 0 ? t.text(20, 29, 45) : "no wait";
    (void)held.close();
  });
  t.then(kEnter);  // "Tentar de novo"
  ASSERT_TRUE(INIC_VAR(t.ctx, e, 1, true));
  EXPECT_EQ(at_retry, bar(8));
  EXPECT_EQ(t.text(20, 29, 45), bar(8 + 6 * 6));

  t.then(kEnter);  // Ok: no income-tax folder
  ASSERT_TRUE(SALVATUDO(t.ctx, e, true));
  EXPECT_EQ(t.text(20, 29, 45), bar(35));
  EXPECT_EQ(t.steps_left(), 0u);
  FECHA_PROV(t.ctx);
}

TEST_F(Prompt, WrongCheckDigitsKeepTheCursorInTheFieldAndShowTheRightOnes) {
  std::pair<int, int> shown{-1, -1};
  t.type("11144477736");
  t.then([&] { shown = t.find("O dígito correto deve ser:35"); }).then(kEnter);
  t.then(kEsc);
  DECLARA(t.ctx);
  EXPECT_GE(shown.first, 0);
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Prompt, CpfWithABlankIsRefused) {
  std::pair<int, int> shown{-1, -1};
  t.type("111444777").then(Key::ctrl('Y')).then(kEnter);  // "111.444.777-  "
  t.then([&] { shown = t.find("ATENCAO!! CPF está incompleto."); }).then(kEnter);
  t.then(kEsc);
  DECLARA(t.ctx);
  EXPECT_GE(shown.first, 0);
}

// PgDn and PgUp walk the register whatever the field holds: an empty CPF
// does not start the search by name, a part of one is not checked. With an
// empty register they do nothing.
TEST_F(Prompt, PageKeysOnlyWalkTheRegister) {
  const Key kPgDn = Key::plain(KeyCode::kPgDn), kPgUp = Key::plain(KeyCode::kPgUp);
  std::vector<std::string> shown;
  const auto taxpayer = [&] { shown.push_back(t.text(17, 6, 23)); };
  t.then(Key::ctrl('Y')).then(kPgDn).then(taxpayer);
  t.type("111").then(kPgUp).then(taxpayer);
  t.then(kPgUp).then(taxpayer);
  t.then([&] { shown.push_back(t.find("Nro. de Declara").first >= 0 || t.find("CPF está").first >= 0 ? "asked" : ""); });
  t.then(kEsc);
  DECLARA(t.ctx);
  EXPECT_EQ(shown, (std::vector<std::string>{"529.982.247-25  BRUNO  ", "111.444.777-35  ANA    ",
                                             "111.444.777-35  ANA    ", ""}));
  EXPECT_EQ(t.steps_left(), 0u);

  WorkArea& reg = engine.area(9);
  engine.select(9);
  for (auto s = reg.go_top(); s && !reg.eof(); s = reg.go_top()) {
    ASSERT_TRUE(REC_LOCK(t.ctx, 5));
    ASSERT_TRUE(reg.delete_record().is_ok() && reg.unlock().is_ok());
  }
  t.ctx.declaration.CPF = std::string(11, ' ');
  shown.clear();
  t.then(kPgDn).then(kPgUp).then(taxpayer);
  t.then([&] { shown.push_back(t.find("Nro. de Declara").first >= 0 ? "listed" : ""); });
  t.then(kEsc);
  DECLARA(t.ctx);
  EXPECT_EQ(shown, (std::vector<std::string>{"   .   .   -           ", ""}));
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Prompt, UnknownCpfAskedToIncludeNaoEndsTheCommand) {
  bool asked = false;
  std::string shown;
  t.type("00000000191");
  t.then([&] {
    asked = t.find("em nenhuma das Pastas indicadas. Inclui?").first >= 0;
    shown = t.text(17, 6, 23);
  });
  t.then(Key::character('N'));
  DECLARA(t.ctx);
  EXPECT_TRUE(asked);
  EXPECT_EQ(shown, "000.000.001-91         ");  // not beside the name of the taxpayer shown before
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(name_of("00000000191"), "");
}

// The name typed on page 1 is stored and shown at the prompt afterwards.
TEST_F(Prompt, NewTaxpayerGetsItsRegisterRowAtTheSave) {
  std::pair<int, int> shown{-1, -1};
  t.type("00000000191").then(Key::character('S'));  // Inclui? Sim
  t.type("CARLA").then(kEnter);                     // page 1: the name
  t.then(kEsc).then(kEsc).then(kEnter);             // the status field, the property list; Termina? Sim
  t.then(kEnter);  // Ok: no income-tax folder lists the taxpayer
  t.then([&] { shown = t.find("000.000.001-91  CARLA"); }).then(kEsc);
  DECLARA(t.ctx);
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(name_of("00000000191"), "CARLA     ");
  EXPECT_EQ(shown.first, 17);
}

// Terminal 02 has ANA's declaration open: opening it here says so, and
// while it is open here terminal 02 sees this terminal's mark.
TEST_F(Prompt, ADeclarationOpenAtAnotherTerminalIsToldWhenOpened) {
  const std::string ana = "11144477735 ";
  runtime::Result<DeclarationMark> other = DeclarationMark::take(runtime::table::posix_files(), folder + "/", ana, "02");
  ASSERT_TRUE(other) << other.status().message();
  bool warned = false;
  Terminals seen_by_02;
  t.type("11144477735");
  t.then([&] {
    warned = t.find("Esta declaração está aberta também no terminal 02.").first >= 0 &&
             t.find("A última gravação substitui a do outro terminal.").first >= 0;
    seen_by_02 = *terminals_with_declaration(runtime::table::posix_files(), folder + "/", "11144477735", "", "02");
  });
  t.then(kEnter);                        // Ok
  t.then(kEsc).then(kEsc).then(kEnter);  // Termina? Sim
  t.then(kEnter).then(kEsc);             // not in the income-tax program: Ok; leave the prompt
  DECLARA(t.ctx);
  EXPECT_TRUE(warned);
  EXPECT_EQ(seen_by_02, (Terminals{"00"}));
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(terminals_with_declaration(runtime::table::posix_files(), folder + "/", "11144477735", "", "02")->empty());
}

// Another terminal includes the taxpayer while "Inclui?" waits: "Sim" loads
// him as the registered taxpayer he now is, his name kept, and says so.
TEST_F(Prompt, TaxpayerIncludedElsewhereWhileAskedIsLoadedAsRegistered) {
  TestContext other;
  other.ctx.folders.LOCARQ = other.ctx.folders.ARQDEF = other.ctx.folders.LOCTRAB = folder + "/";
  other.ctx.folders.NUSU = "05";
  DeclarationMark mark;
  bool told = false;
  std::string top_name;
  t.type("00000000191");
  t.then([&] {
    ASSERT_TRUE(ABERTURA(other.ctx, Table::kZep909));
    other.engine.select(9);
    ASSERT_TRUE(ADD_REC(other.ctx, 5));
    WorkArea& reg = other.engine.area(9);
    ASSERT_TRUE(reg.put("CPF", Value{std::string("00000000191")}).is_ok());
    ASSERT_TRUE(reg.put("NOMECONTR", Value{std::string("CARLA DE OUTRO TERMINAL")}).is_ok());
    ASSERT_TRUE(reg.put("ESTATUS", Value{2.0}).is_ok());
    ASSERT_TRUE(reg.unlock().is_ok() && reg.close().is_ok());
    runtime::Result<DeclarationMark> taken =
        DeclarationMark::take(runtime::table::posix_files(), folder + "/", "00000000191 ", "05");
    ASSERT_TRUE(taken);
    mark = std::move(*taken);
  });
  t.then(Key::character('S'));  // Inclui? Sim
  t.then([&] {
    told = t.find("Outro terminal acaba de incluir este contribuinte").first >= 0 &&
           t.find("(ele está aberto no terminal 05).").first >= 0 &&
           t.find("A declaração foi aberta com o que foi gravado.").first >= 0 &&
           t.find("000.000.001-91  CARLA DE OUTRO TERMINAL").first == 17;
  });
  t.then(kEnter);  // Ok
  t.then([&] { top_name = t.row(0); });
  t.then(kEsc).then(kEsc).then(kEnter);  // Termina? Sim
  t.then(kEnter).then(kEsc);
  DECLARA(t.ctx);
  EXPECT_TRUE(told);
  EXPECT_NE(top_name.find("CARLA DE OUTRO TERMINAL"), std::string::npos) << top_name;
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(name_of("00000000191"), "CARLA DE O");
}

TEST_F(Prompt, NameSearchFindsTheFirstNameAtOrAfterTheTypedPart) {
  t.then(Key::ctrl('Y')).then(kEnter);  // empty CPF: the name search
  t.type("BR").then(kEnter);     // not exact: the list opens on BRUNO
  t.then(kEnter);                 // take it: the CPF is accepted
  t.then(kEsc).then(kEsc).then(Key::character('I'));  // page 1, its list; Termina? Ignore
  t.then(kEsc);
  DECLARA(t.ctx);
  EXPECT_EQ(t.ctx.declaration.CPF, "52998224725");
  EXPECT_EQ(t.steps_left(), 0u);
}

// The whole name of a taxpayer of another listed working folder loads that
// taxpayer from there, as a CPF found there does; a part of that name opens
// the list of the working folder's taxpayers.
TEST_F(Prompt, NameSearchLooksInTheOtherWorkingFolders) {
  const std::string other = other_folder();
  bool listed = false;
  t.then(Key::ctrl('Y')).then(kEnter).type("CARLA NA").then(kEnter);  // a part: the list of this folder
  t.then([&] { listed = t.find("Nro. de Declaraçoes.    2").first >= 0; }).then(kEsc);
  t.then(Key::ctrl('Y')).then(kEnter).type("CARLA NA OUTRA").then(kEnter);  // whole: loaded from the other folder
  std::pair<int, int> loaded{-1, -1};
  t.then([&] { loaded = t.find("000.000.001-91"); });
  t.then(kEsc).then(kEsc).then(Key::character('I')).then(kEsc);  // page 1, its list; Termina? Ignore; leave
  DECLARA(t.ctx);
  EXPECT_TRUE(listed);
  EXPECT_EQ(loaded.first, 3);
  EXPECT_EQ(t.ctx.declaration.CPF, "00000000191");
  EXPECT_EQ(t.ctx.folders.LOCARQ, other + "/");
  EXPECT_EQ(t.steps_left(), 0u);
}

// A taxpayer of another working folder whose row of the folder list another
// program holds, asked by CPF or by whole name: the user is told which
// folder and is back at the prompt; never asked to include that taxpayer
// here, nothing is written and the working folder stays.
TEST_F(Prompt, TaxpayerOfAFolderThatCannotBeTakenIsToldNotIncluded) {
  const std::string other = other_folder();
  runtime::table::Engine holder(runtime::table::posix_files(), t.clock);
  WorkArea& held = holder.area(1);
  ASSERT_TRUE(held.use(engine.area(number(Table::kDirar)).path(), {.exclusive = false, .read_only = false, .alias = {}}));
  ASSERT_TRUE(held.go_bottom());
  runtime::Result<bool> locked = held.lock_record();
  ASSERT_TRUE(locked && *locked);
  struct Case {
    const char* how;
    std::vector<Key> keys;
  } cases[] = {
      {"CPF", {}},
      {"whole name", {Key::ctrl('Y'), kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bool told = false, asked = false, prompt = false;
    for (const Key& k : c.keys) t.then(k);
    if (c.keys.empty()) t.type("00000000191");
    else t.type("CARLA NA OUTRA").then(kEnter);
    t.then([&] { told = t.find(other).first >= 0 && t.find("Nada foi gravado.").first >= 0; }).then(kEnter);
    t.then([&] {
      asked = t.find("Inclui?").first >= 0 || t.find("Nro. de Declara").first >= 0;
      prompt = t.find("F1 Nome F2 CPF F3 Status").first == 24;
    });
    t.then(kEsc);
    DECLARA(t.ctx);
    EXPECT_TRUE(told);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(prompt);
    EXPECT_EQ(t.steps_left(), 0u);
    EXPECT_EQ(t.ctx.folders.LOCARQ, folder + "/");
    EXPECT_EQ(name_of("00000000191"), "");
    EXPECT_NE(t.ctx.declaration.ULT_CPF, "00000000191");
  }
  (void)held.close();
}

// No name typed lists the register, even when a taxpayer has no name.
TEST_F(Prompt, EmptyNameListsTheRegister) {
  compute::Declaration d;
  d.CPF = "00000000191";
  ASSERT_TRUE(load_declaration(t.ctx, d, {.existing = false}).ok());
  ASSERT_TRUE(save_declaration(t.ctx, d).ok());
  FECHA_PROV(t.ctx);
  bool listed = false;
  t.then(Key::ctrl('Y')).then(kEnter).then(kEnter);  // the search by name, no name
  t.then([&] { listed = t.find("Nro. de Declaraçoes.    3").first >= 0; }).then(kEsc).then(kEsc);
  DECLARA(t.ctx);
  EXPECT_TRUE(listed);
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Prompt, EscInTheNameSearchNeverStartsANewTaxpayer) {
  bool asked = false;
  t.then(Key::ctrl('Y')).then(kEnter).then(kEsc);  // the name search left without a name
  t.then([&] { asked = t.find("Inclui?").first >= 0; }).then(kEsc);
  DECLARA(t.ctx);
  EXPECT_FALSE(asked);
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(Prompt, TakeOverWithoutScratchTablesSaysSoAndStays) {
  for (const char* f : {"PRA_100.dbf", "PRA_200.dbf", "PRA_300.dbf", "PRA_400.dbf", "PRA_500.dbf", "PRA_600.dbf"})
    fs::remove(folder + "/" + f);
  bool told = false;
  t.then(Key::function(4));
  t.then([&] { told = t.find("Impossível recuperar o último CPF.").first >= 0; }).then(kEnter);
  t.then(kEsc);
  DECLARA(t.ctx);
  EXPECT_TRUE(told);
}

// "Ignore" keeps the scratch tables; F4 brings that declaration back, but
// not from the other activity location's menu entry.
TEST_F(Prompt, TakeOverOnlyForTheSameActivityLocation) {
  t.type("52998224725").then(kEsc).then(kEsc).then(Key::character('I')).then(kEsc);
  DECLARA(t.ctx);
  EXPECT_EQ(last_interrupted_cpf(t.ctx, " "), std::optional<std::string>("52998224725"));
  bool told = false;
  t.then([&] { told = t.find("Brasil.").first >= 0; }).then(kEnter);
  EXPECT_EQ(last_interrupted_cpf(t.ctx, "X"), std::nullopt);
  EXPECT_TRUE(told);
}

// The time of use reaches TEM_USO at the save, across midnight too.
TEST_F(Prompt, TimeOfUseIsStoredAcrossMidnight) {
  t.clock.set(runtime::Date::from_ymd(2009, 4, 30), 86400 - 60);
  t.type("11144477735");
  t.then([&] { t.clock.advance(3720); });  // on page 1 for an hour and two minutes
  t.then(kEsc).then(kEsc).then(kEnter).then(kEnter).then(kEsc);  // ...; Sim; Ok (not in the QX folders)
  DECLARA(t.ctx);
  ASSERT_TRUE(ABERTURA(t.ctx, Table::kZep109));
  WorkArea& main = engine.area(1);
  ASSERT_TRUE(*main.seek(Value{std::string("11144477735 ")}));
  EXPECT_EQ(std::get<double>(*main.get("TEM_USO")), 3720);
}

// The asset-code list opened while a declaration is being edited and
// CODABENS is not open yet opens CODABENS alone: the scratch tables and the
// register stay open.
TEST_F(Prompt, CodeListOpensItsTableAloneBesideAnOpenDeclaration) {
  const std::string codes = folder + "/CODABENS.dbf";
  ASSERT_TRUE(engine.create_table(codes, field_list(layout_of(Table::kCodabens))).is_ok());
  WorkArea& c = engine.area(21);
  ASSERT_TRUE(c.use(codes, {.exclusive = true, .read_only = false, .alias = {}}).is_ok());
  ASSERT_TRUE(c.append_blank().is_ok() && c.put("CODBEM", Value{11.0}).is_ok() && c.close().is_ok());
  compute::Declaration d;
  d.CPF = "11144477735";
  ASSERT_TRUE(load_declaration(t.ctx, d, {.existing = true}).ok());
  ASSERT_TRUE(engine.area(13).used());

  t.then(kEnter);  // the first code taken
  const Picked picked = GERAL3(t.ctx, "CODIGO");
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(std::get<double>(*picked), 11);
  for (int area : {9, 11, 12, 13, 14, 15, 16}) EXPECT_TRUE(engine.area(area).used()) << "area " << area;
}

// F11 shows the taxpayer's notes on a table of its own: the scratch notes
// of an interrupted declaration stay as they were.
TEST_F(Prompt, NotesViewLeavesTheScratchNotesAlone) {
  t.type("52998224725").then(kEsc).then(kEsc).then(Key::character('I')).then(kEsc);  // BRUNO's work left unsaved
  DECLARA(t.ctx);
  WorkArea& notes = engine.area(60);
  ASSERT_TRUE(notes.use(folder + "/PRA_600.dbf", {.exclusive = true, .read_only = false, .alias = {}}).is_ok());
  ASSERT_TRUE(notes.append_blank().is_ok());
  ASSERT_TRUE(notes.put("CPF", Value{std::string("52998224725")}).is_ok());
  ASSERT_TRUE(notes.put("OBSERV", Value{std::string("NOTA AINDA NAO GRAVADA")}).is_ok());
  ASSERT_TRUE(notes.close().is_ok());

  std::string under;  // what shows of the selection window inside the notes view
  t.then(Key::function(11)).then([&] {
    for (int r = 16; r <= 20; ++r) under += t.text(r, 9, 62);
  });
  t.then(kEsc).then(kEsc);  // the notes view, left; the prompt, left
  DECLARA(t.ctx);
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(under, std::string(5 * 62, ' '));
  ASSERT_TRUE(notes.use(folder + "/PRA_600.dbf", {.exclusive = false, .read_only = true, .alias = {}}).is_ok());
  EXPECT_EQ(*notes.reccount(), 1u);
  (void)notes.close();
  EXPECT_FALSE(fs::exists(folder + "/PEND00.dbf"));
  EXPECT_EQ(last_interrupted_cpf(t.ctx, " "), std::optional<std::string>("52998224725"));
}

}  // namespace
}  // namespace zep
