#include "common/cpf.h"

#include <gtest/gtest.h>

#include "common/test_context.h"

namespace zep {
namespace {

using test_support::cp;
using test_support::Key;
using test_support::KeyCode;
using test_support::same_cells;
using test_support::Screen;
using test_support::TestContext;

TEST(CpfDigits, MatchThePublishedRule) {
  // The published rule: weights 10..2, then 11..2 over the ten digits; a
  // remainder below 2 gives 0, else 11 minus it.
  auto published = [](const std::string& base) {
    int s = 0;
    for (int i = 0; i < 9; ++i) s += (base[i] - '0') * (10 - i);
    const int d1 = s % 11 < 2 ? 0 : 11 - s % 11;
    s = 0;
    for (int i = 0; i < 9; ++i) s += (base[i] - '0') * (11 - i);
    s += d1 * 2;
    const int d2 = s % 11 < 2 ? 0 : 11 - s % 11;
    return std::pair{d1, d2};
  };
  unsigned seed = 12345;
  for (int n = 0; n < 2000; ++n) {
    std::string base;
    for (int i = 0; i < 9; ++i) {
      seed = seed * 1103515245u + 12345u;
      base += static_cast<char>('0' + (seed >> 16) % 10);
    }
    const CheckDigits c = cpf_check_digits(base);
    const auto [d1, d2] = published(base);
    ASSERT_EQ(c.first, d1) << base;
    ASSERT_EQ(c.second, d2) << base;
  }
}

class ValCpfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.paint_background();
    before = t.screen();
  }
  TestContext t;
  Context& ctx = t.ctx;
  Screen before;
};

TEST_F(ValCpfTest, ValidNumbersPassWithoutAMessage) {
  for (const char* cpf : {"11144477735", "11111111111", "00000000000", "52998224725"}) {
    EXPECT_TRUE(VAL_CPF(ctx, cpf, true)) << cpf;
  }
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(ValCpfTest, WrongCheckDigitsShowTheRightOnes) {
  struct Case {
    const char* cpf;
    const char* digits;
  } cases[] = {{"11144477736", "35"}, {"111444777  ", "35"}, {"111444777", "35"}};
  for (const auto& c : cases) {
    t.then([&] {
       const auto [row, col] = t.find("ATENCAO!! CPF está incorreto. ");
       ASSERT_GE(row, 0);
       EXPECT_EQ(t.text(row + 1, col, 28), std::string("O dígito correto deve ser:") + c.digits);
       EXPECT_GE(t.find("Ok").first, 0);
     }).then(Key::plain(KeyCode::kEnter));
    EXPECT_FALSE(VAL_CPF(ctx, c.cpf, true)) << c.cpf;
    EXPECT_EQ(t.steps_left(), 0u);
    EXPECT_TRUE(same_cells(t.screen(), before));
  }
}

TEST_F(ValCpfTest, FewerThanNineBaseDigitsAreIncomplete) {
  for (const char* cpf : {"11144477   ", " 11144477  ", "1"}) {
    t.then([&] { EXPECT_GE(t.find("ATENCAO!! CPF está incompleto.").first, 0); })
        .then(Key::plain(KeyCode::kEsc));
    EXPECT_FALSE(VAL_CPF(ctx, cpf, true)) << cpf;
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

TEST_F(ValCpfTest, EmptyCpf) {
  int searches = 0;
  ctx.services.name_search = [&](Context&) {
    ++searches;
    return true;
  };
  EXPECT_TRUE(VAL_CPF(ctx, "           ", false));
  EXPECT_FALSE(VAL_CPF(ctx, "           ", true));
  EXPECT_EQ(searches, 0);
  EXPECT_TRUE(VAL_CPF(ctx, "", true, 1));
  EXPECT_EQ(searches, 1);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

}  // namespace
}  // namespace zep
