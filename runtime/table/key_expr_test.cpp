#include "runtime/table/key_expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace runtime::table {
namespace {

// A cash-book-like record: deletion mark, then the fields below.
std::vector<FieldDesc> test_fields() {
  return {
      {"CPF", FieldType::kChar, 11, 0, 1},       {"ATV_EXTER", FieldType::kChar, 1, 0, 12},
      {"DT_LC", FieldType::kDate, 8, 0, 13},     {"NOME", FieldType::kChar, 10, 0, 21},
      {"VALOR", FieldType::kNumeric, 8, 2, 31},  {"I8_0", FieldType::kNumeric, 4, 0, 39},
      {"TEXTO", FieldType::kMemo, 10, 0, 43},
  };
}

std::string record(std::string_view cpf, std::string_view atv, std::string_view date, std::string_view nome,
                   std::string_view valor, std::string_view i8) {
  auto pad = [](std::string_view s, std::size_t n, bool right) {
    std::string out(s.substr(0, n));
    if (right) out.insert(0, n - out.size(), ' ');
    else out.resize(n, ' ');
    return out;
  };
  return " " + pad(cpf, 11, false) + pad(atv, 1, false) + pad(date, 8, false) + pad(nome, 10, false) +
         pad(valor, 8, true) + pad(i8, 4, true) + std::string(10, ' ');
}

TEST(KeyExpr, RejectsWhatItCannotEvaluateNamingTheExpression) {
  struct Case {
    const char* expression;
    const char* says;
  };
  const Case cases[] = {
      {"CPF+FOO", "unknown field FOO"},
      {"CPF+", "incomplete"},
      {"UPPER(CPF", "\")\" expected"},
      {"LOWER(CPF)", "unknown function LOWER()"},
      {"CPF+VALOR", "joins texts only"},
      {"DTOS(CPF)", "DTOS() takes a date field"},
      {"STR(NOME)", "STR() takes a numeric field"},
      {"STR(I8_0,0)", "at least 1"},
      {"TEXTO", "memo field"},
      {"CPF CPF", "unexpected"},
      {"", "incomplete"},
  };
  auto fields = test_fields();
  for (const Case& c : cases) {
    Result<KeyExpr> e = KeyExpr::compile(c.expression, fields);
    ASSERT_FALSE(e.is_ok()) << c.expression;
    EXPECT_EQ(e.status().code(), StatusCode::kInvalid);
    EXPECT_NE(e.status().message().find(std::string("\"") + c.expression + "\""), std::string::npos)
        << e.status().message();
    EXPECT_NE(e.status().message().find(c.says), std::string::npos) << e.status().message();
  }
}

TEST(KeyExpr, EvaluatesCharacterKeysFromRecordBytes) {
  struct Case {
    const char* expression;
    std::string record;
    std::string key;
  };
  const std::string accented = "jos\x82 \x87z";  // é and ç of code page 860 stay as they are
  const Case cases[] = {
      {"cpf+atv_exter+dtos(dt_lc)", record("00000791970", "X", "20080120", "", "", ""), "00000791970X20080120"},
      {"CPF+ATV_EXTER+DTOS(DT_LC)", record("00000791970", "", "", "", "", ""), "00000791970         "},
      {"Upper( NOME )", record("", "", "", accented, "", ""), "JOS\x82 \x87Z   "},
      {"UPPER(NOME+CPF)", record("abc", "", "", "maria", "", ""), "MARIA     ABC        "},
      {"STR(I8_0,4)", record("", "", "", "", "", "-2"), "  -2"},
      {"STR(I8_0)", record("", "", "", "", "", "20"), "        20"},
      {"STR(I8_0,1)", record("", "", "", "", "", "20"), "*"},
      {"STR(VALOR,8,1)", record("", "", "", "", "-2.25", ""), "    -2.3"},
      {"STR(VALOR,8,1)", record("", "", "", "", "2.675", ""), "     2.7"},
      {"STR(VALOR,6,2)", record("", "", "", "", "9.995", ""), " 10.00"},  // carries into the units
      {"STR(VALOR,4)", record("", "", "", "", "2.50", ""), "   3"},
      {"STR(VALOR,4)", record("", "", "", "", "-2.50", ""), "  -3"},
      {"STR(VALOR,4)", record("", "", "", "", "-0.40", ""), "   0"},
      {"STR(VALOR,4)", record("", "", "", "", "", ""), "   0"},  // blank number
      {"STR(VALOR,3)", record("", "", "", "", "1234.00", ""), "***"},
      // The cash book's run-time orders join columns: date, text, amount.
      {"DTOS(DT_LC)+upper(nome)+str(VALOR)", record("", "", "20081231", "caf\x82", "40429.08", ""),
       "20081231CAF\x82      " "     40429"},
  };
  auto fields = test_fields();
  for (const Case& c : cases) {
    Result<KeyExpr> e = KeyExpr::compile(c.expression, fields);
    ASSERT_TRUE(e.is_ok()) << e.status().message();
    EXPECT_EQ(e->type(), KeyType::kCharacter);
    EXPECT_EQ(e->length(), c.key.size()) << c.expression;
    EXPECT_EQ(e->evaluate(c.record), c.key) << c.expression;
  }
}

TEST(KeyExpr, NumberKeysSortBytewiseInNumericOrder) {
  const std::vector<double> ascending = {-1e10, -20, -19, -2, -0.5, 0, 0.25, 2, 19, 20, 1e10};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(encode_number_key(ascending[i]), encode_number_key(ascending[i + 1])) << ascending[i];
  }
  for (double v : ascending) EXPECT_EQ(decode_number_key(encode_number_key(v)), v);
  EXPECT_EQ(encode_number_key(-0.0), encode_number_key(0.0));
  // The stored forms other engines write.
  EXPECT_EQ(encode_number_key(0), std::string("\x80\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(encode_number_key(20), std::string("\xC0\x34\0\0\0\0\0\0", 8));
  EXPECT_EQ(encode_number_key(-20), std::string("\x3F\xCB\xFF\xFF\xFF\xFF\xFF\xFF", 8));
}

TEST(KeyExpr, NumericAndDateFieldsGiveNumericForms) {
  auto fields = test_fields();
  Result<KeyExpr> number = KeyExpr::compile("valor", fields);
  ASSERT_TRUE(number.is_ok());
  EXPECT_EQ(number->type(), KeyType::kNumeric);
  EXPECT_EQ(number->length(), 8u);
  EXPECT_EQ(number->evaluate(record("", "", "", "", "-12.50", "")), encode_number_key(-12.5));
  EXPECT_EQ(number->evaluate(record("", "", "", "", "", "")), encode_number_key(0));

  Result<KeyExpr> date = KeyExpr::compile("DT_LC", fields);
  ASSERT_TRUE(date.is_ok());
  EXPECT_EQ(date->type(), KeyType::kDate);
  Date d = Date::from_ymd(2008, 1, 20);
  EXPECT_EQ(date->evaluate(record("", "", "20080120", "", "", "")), encode_number_key(double(d.julian())));
  EXPECT_EQ(date->evaluate(record("", "", "", "", "", "")), encode_number_key(0));
  EXPECT_EQ(*date->seek_key(Value(d)), encode_number_key(double(d.julian())));
}

TEST(KeyExpr, SeekKeysFollowTheKeyType) {
  auto fields = test_fields();
  Result<KeyExpr> text = KeyExpr::compile("CPF+ATV_EXTER", fields);
  ASSERT_TRUE(text.is_ok());
  EXPECT_EQ(*text->seek_key(Value(std::string("0007"))), "0007");  // a prefix stays short
  EXPECT_EQ(text->seek_key(Value(std::string(30, '9')))->size(), 12u);
  EXPECT_EQ(text->seek_key(Value(3.0)).status().code(), StatusCode::kInvalid);
  Result<KeyExpr> number = KeyExpr::compile("I8_0", fields);
  EXPECT_EQ(*number->seek_key(Value(-19.0)), encode_number_key(-19));
  EXPECT_FALSE(number->seek_key(Value(std::string("-19"))).is_ok());
}

TEST(KeyExpr, ShortRecordsCountAsBlanks) {
  auto fields = test_fields();
  Result<KeyExpr> e = KeyExpr::compile("CPF+NOME", fields);
  ASSERT_TRUE(e.is_ok());
  EXPECT_EQ(e->evaluate(" 123"), "123" + std::string(18, ' '));
}

}  // namespace
}  // namespace runtime::table

namespace runtime::table {
namespace {

TEST(KeyExpr, LongTextKeysOrderByTheirFirst240Bytes) {
  // A 512-character description (wider than 255: the width is whole in memory).
  const std::vector<FieldDesc> fields = {{"DESCRICAO", FieldType::kChar, 512, 0, 1},
                                         {"CODIGO", FieldType::kChar, 4, 0, 513}};
  for (const char* expression : {"DESCRICAO", "UPPER(DESCRICAO)", "CODIGO+DESCRICAO"}) {
    Result<KeyExpr> e = KeyExpr::compile(expression, fields);
    ASSERT_TRUE(e.is_ok()) << expression << ": " << e.status().message();
    EXPECT_EQ(e->length(), 240u) << expression;
  }
  auto e = KeyExpr::compile("CODIGO+DESCRICAO", fields);
  std::string description = std::string(300, 'a') + "tail";
  description.resize(512, ' ');
  std::string rec = " " + description + "0042";
  std::string key = e->evaluate(rec);
  ASSERT_EQ(key.size(), 240u);
  EXPECT_EQ(key.substr(0, 4), "0042");
  EXPECT_EQ(key.substr(4), std::string(236, 'a'));
  auto sought = e->seek_key(Value{std::string("0042") + std::string(400, 'a')});
  ASSERT_TRUE(sought.is_ok());
  EXPECT_EQ(*sought, key);
}

}  // namespace
}  // namespace runtime::table
