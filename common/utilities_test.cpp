#include "common/utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "common/test_context.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using test_support::cp;
using test_support::Key;
using test_support::KeyCode;
using test_support::same_cells;
using test_support::Screen;
using test_support::TestContext;

TEST(Paths, SlashHelpers) {
  const struct {
    const char* path;
    const char* bar_dir;
    const char* bar_fora;
    const char* tira_dir;
  } cases[] = {
      {"/dados", "/dados/", "/dados", "dados"},
      {"/dados/", "/dados/", "/dados", ""},
      {"/", "/", "/", ""},
      {"", "/", "", ""},
      {"/Dados/ZEP", "/Dados/ZEP/", "/Dados/ZEP", "ZEP"},
      {"arquivo", "arquivo/", "arquivo", "arquivo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BAR_DIR(c.path), c.bar_dir) << c.path;
    EXPECT_EQ(BAR_FORA(c.path), c.bar_fora) << c.path;
    EXPECT_EQ(TIRA_DIR(c.path), c.tira_dir) << c.path;
  }
}

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root / "Dados"); }
  std::string path(const std::string& rel = "") { return cp((root / rel).string()); }

  test_support::TempFolder folder{"zep_c"};  // removed after the context let go of its tables
  fs::path root = folder.path();
  TestContext t;
  Context& ctx = t.ctx;
};

TEST_F(FolderTest, VerdirIgnoresOneTrailingSlashAndKeepsCase) {
  EXPECT_TRUE(VERDIR(path("Dados")));
  EXPECT_TRUE(VERDIR(path("Dados") + "/"));
  EXPECT_TRUE(VERDIR(path("Dados") + "   "));
  EXPECT_TRUE(VERDIR("/"));
  EXPECT_FALSE(VERDIR(path("DADOS")));  // another folder on this system
  EXPECT_FALSE(VERDIR(path("Outra")));
  EXPECT_FALSE(VERDIR(""));
  std::ofstream(root / "Dados" / "f.txt") << "x";
  EXPECT_FALSE(VERDIR(path("Dados/f.txt")));
  EXPECT_TRUE(LF_ISFILE(path("Dados/f.txt")));
  EXPECT_FALSE(LF_ISFILE(path("Dados/f.txt"), true));
  EXPECT_TRUE(LF_ISFILE(path("Dados/"), true));
  EXPECT_FALSE(LF_ISFILE(path("Dados")));
}

TEST_F(FolderTest, AccentedFolderNamesReachTheFileSystemInUtf8) {
  fs::create_directory(root / "Declarações");
  EXPECT_TRUE(VERDIR(path("Declarações")));
  EXPECT_TRUE(CRIADIR(path("Relatórios")));
  EXPECT_TRUE(fs::is_directory(root / "Relatórios"));
  EXPECT_FALSE(CRIADIR(path("x/y")));  // one level only
}

TEST_F(FolderTest, ConferDirTellsOnTheStatusLine) {
  EXPECT_TRUE(CONFER_DIR(ctx, path("Dados")));
  EXPECT_FALSE(CONFER_DIR(ctx, "/nao/existe"));
  EXPECT_EQ(t.text(24, 1, 54), "<Dir> /nao/existenão encontrado. Assumiremos o default");
}

TEST_F(FolderTest, CreatesEveryMissingLevelAfterAsking) {
  const std::string target = path("A/B/C");
  t.then([&] { EXPECT_GE(t.find("Diretório novo para backup? Cria-o ?").first, 0); }).then(Key::character('s'));
  EXPECT_TRUE(CRI_NDIR(ctx, target + "/", "backup"));
  EXPECT_TRUE(fs::is_directory(root / "A" / "B" / "C"));
  EXPECT_TRUE(CRI_NDIR(ctx, target, "backup"));  // exists: nothing asked
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(FolderTest, NoCreatesNothing) {
  t.then(Key::character('n'));
  EXPECT_FALSE(CRI_NDIR(ctx, path("Novo"), "dados"));
  EXPECT_FALSE(fs::exists(root / "Novo"));
}

TEST_F(FolderTest, AFolderThatCannotBeMadeIsReported) {
  std::ofstream(root / "arquivo") << "x";
  t.paint_background();
  const Screen before = t.screen();
  t.then(Key::character('s'))
      .then([&] {
        const int row = t.find("Problemas ao criar a pasta").first;
        ASSERT_GE(row, 0);  // the path follows, on the next line when long
        EXPECT_GE(t.find((root / "arquivo" / "sub").string()).first, row);
      })
      .then(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(CRI_NDIR(ctx, path("arquivo/sub"), "dados"));
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(FolderTest, FolderEntriesMustBeAbsolute) {
  EXPECT_TRUE(ESPCIF(ctx, "  /dados"));
  t.then([&] { EXPECT_GE(t.find("Especifique a pasta completa, começando por /").first, 0); })
      .then(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(ESPCIF(ctx, "dados"));
  t.then(Key::plain(KeyCode::kEsc));
  EXPECT_FALSE(ESPCIF(ctx, "C:\\DADOS"));
}

TEST(Paths, CurrentFolder) {
  EXPECT_EQ(GETDIR(), cp(fs::current_path().string()));
}

TEST(Times, SecondsAndTimesOfDay) {
  EXPECT_EQ(HORA_SEG("01:02:03"), 3723);
  EXPECT_EQ(HORA_SEG("23:59:59"), 86399);
  EXPECT_EQ(HORA_SEG(""), 0);
  EXPECT_EQ(SEG_HORA(3723), "01:02:03");
  EXPECT_EQ(SEG_HORA(90000), "01:00:00");  // hours modulo 24
  EXPECT_EQ(SEG_HOR_2(86400 + 3600 + 60 + 1), "01D01h01m");
  EXPECT_EQ(SEG_HOR_2(59), "00D00h00m");
  EXPECT_EQ(SEG_HOR_2(99 * 86400 + 120), "00D00h02m");
  EXPECT_EQ(std::get<double>(TEMPO_PAS("23:59:00", "00:01:00")), 120);
  EXPECT_EQ(std::get<std::string>(TEMPO_PAS("23:59:00", "00:01:00", 1)), "00:02:00");
  EXPECT_EQ(std::get<double>(TEMPO_PAS("10:00:00", "10:00:30")), 30);
}

TEST(Times, MonthNames) {
  EXPECT_EQ(TRAZ_MES(1), "Janeiro  ");
  EXPECT_EQ(TRAZ_MES(2), "Fevereiro");
  EXPECT_EQ(TRAZ_MES(3), "Marco    ");
  EXPECT_EQ(TRAZ_MES(12), "Dezembro ");
  EXPECT_EQ(TRAZ_MES(0), "         ");
  EXPECT_EQ(TRAZ_MES(13), "         ");
}

TEST(Numbers, TextWithBrazilianSeparators) {
  const std::pair<const char*, double> cases[] = {
      {"1.234.567,89", 1234567.89}, {"12,5", 12.5}, {"", 0}, {"  -3,25", -3.25},
      {"1,2,3", 1.2},               {"abc", 0},     {"7", 7}, {"1e5", 1}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(CAR_TO_VAL(text), value) << text;
}

TEST(Numbers, CutNotRounded) {
  EXPECT_DOUBLE_EQ(DESPREZA(12.3456, 15), 12.34);
  EXPECT_DOUBLE_EQ(DESPREZA(12.3499, 15), 12.34);
  EXPECT_DOUBLE_EQ(DESPREZA(-12.3456, 15), -12.34);
  EXPECT_DOUBLE_EQ(DESPREZA(0.29, 15), 0.29);  // held as 0.28999...
  EXPECT_DOUBLE_EQ(DESPREZA(2.71828, 10, 3), 2.718);
  EXPECT_DOUBLE_EQ(DESPREZA(9.99, 10, 0), 9);
  // Too wide for the width: kept whole instead of becoming 0.
  EXPECT_DOUBLE_EQ(DESPREZA(123456789.129, 6), 123456789.12);
}

TEST(Numbers, Centre) {
  EXPECT_EQ(CENTER("abcde"), 37);
  EXPECT_EQ(CENTER("abcd"), 38);
  EXPECT_EQ(CENTER("abc", 10), 3);
  EXPECT_EQ(CENTER(std::string(81, 'x')), 0);
  EXPECT_EQ(CENTER(""), 40);
}

}  // namespace
}  // namespace zep
